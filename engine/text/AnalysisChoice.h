#pragma once

#include "engine/text/ParserData.h"
#include "engine/text/SentenceBuffer.h"

// Choosing one analysis per word. Without usable decision trees every word
// keeps its best-scored analysis; with them, each word's sentence features
// (the category bytes of the sentence's first and last word and of the
// words around it, its place in the sentence) lead to a leaf whose
// probabilities, weighted against the lexical score, choose.

namespace snv {

void ChooseAnalyses(const ParserData& data, SentenceBuffer& sentence);

}  // namespace snv
