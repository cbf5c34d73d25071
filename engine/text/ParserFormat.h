#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/framework/Catalogue.h"

// The layout of the parser's "PARS" component: subchunk ids, field offsets
// and the bits of its packed words, shared by the readers in the engine and
// the writers that build the chunk.

namespace snv::pars {

inline constexpr ChunkId ChunkIdPARS = MakeChunkId("PARS");
inline constexpr ChunkId ChunkIdFORM = MakeChunkId("FORM");
inline constexpr ChunkId ChunkIdTREE = MakeChunkId("TREE");
inline constexpr ChunkId ChunkIdTOKE = MakeChunkId("TOKE");
inline constexpr ChunkId ChunkIdDATA = MakeChunkId("DATA");
inline constexpr ChunkId ChunkIdPHON = MakeChunkId("PHON");
inline constexpr ChunkId ChunkIdCFMT = MakeChunkId("CFMT");
inline constexpr ChunkId ChunkIdCELL = MakeChunkId("CELL");
inline constexpr ChunkId ChunkIdCODE = MakeChunkId("CODE");
inline constexpr ChunkId ChunkIdASSE = MakeChunkId("ASSE");
inline constexpr ChunkId ChunkIdDTRE = MakeChunkId("DTRE");

// FORM.
inline constexpr uint8_t FormFormat = 2;
inline constexpr size_t FormCharMap = 1;
inline constexpr size_t FormCharClass = 257;
inline constexpr size_t FormCellSize = 513;
inline constexpr size_t FormExtraParts = 517;
inline constexpr size_t FormMaxAnalyses = 521;
inline constexpr size_t FormMaxCombinations = 525;
inline constexpr size_t FormReserved = 529;
inline constexpr size_t FormSize = 533;
inline constexpr uint32_t DefaultExtraParts = 4;
inline constexpr uint32_t DefaultMaxAnalyses = 256;
inline constexpr uint32_t DefaultMaxCombinations = 256;

// Character classes.
inline constexpr uint8_t ClassBlank = 0;
inline constexpr uint8_t ClassPunct = 1;
inline constexpr uint8_t ClassDigit = 2;
inline constexpr uint8_t ClassNone = 3;
inline constexpr uint8_t ClassUpper = 4;
inline constexpr uint8_t ClassLower = 5;
inline constexpr uint8_t ClassUpper2 = 6;
inline constexpr uint8_t ClassLower2 = 7;

// TREE: 16-byte nodes; 24-bit fields.
inline constexpr size_t NodeSize = 16;
inline constexpr size_t NodeLetters = 0;
inline constexpr size_t NodeLetterCount = 3;
inline constexpr size_t NodeReading = 4;
inline constexpr size_t NodeEndings = 7;
inline constexpr size_t NodeChild = 8;
inline constexpr size_t NodeSibling = 12;
inline constexpr uint32_t Max24 = 0xFFFFFF;
// The tree is usable only when it is larger than this.
inline constexpr size_t MinTreeSize = 32;

// Ending flags of a node: where the morph that ends there may stand.
inline constexpr uint8_t EndsWord = 1;
inline constexpr uint8_t EndsFirst = 2;
inline constexpr uint8_t EndsInside = 4;
inline constexpr uint8_t EndsLast = 8;
inline constexpr uint8_t EndingMask = 0x0F;

// DATA: 8-byte readings. First word: CELL index and flags; second word:
// PHON offset (bits 0-23) and length (bits 24-31).
inline constexpr size_t ReadingSize = 8;
inline constexpr uint32_t ReadingCellMask = 0xFFFFFF;
inline constexpr uint32_t ReadingLast = 1u << 24;
inline constexpr uint32_t ReadingMiddle = 1u << 25;
inline constexpr uint32_t ReadingFirst = 1u << 26;
inline constexpr uint32_t ReadingWhole = 1u << 27;
inline constexpr uint32_t ReadingMore = 1u << 28;
inline constexpr uint32_t ReadingPlaceMask = 0x0F000000;

// CFMT descriptors: byte index, right shift, width.
inline constexpr size_t DescriptorSize = 2;
// Descriptors with a fixed role in stress assignment.
inline constexpr uint8_t StressPlacementDescriptor = 2;
inline constexpr uint8_t StressReductionDescriptor = 3;

// CODE.
inline constexpr uint8_t CodeMagic0 = 100;
inline constexpr uint8_t CodeMagic1 = 2;
inline constexpr uint8_t MinCodeVersion = 3;
// Step opcodes: the masked opcode chooses the value, bits 3 and 6 mark the
// step for the category and as an output position.
inline constexpr uint8_t OpcodeMask = 0xB7;
inline constexpr uint8_t OpcodeCategory = 0x08;
inline constexpr uint8_t OpcodeOutput = 0x40;
inline constexpr uint8_t OpConstant = 0x80;
inline constexpr uint8_t OpStep = 0x90;
inline constexpr uint8_t OpTable = 0xA0;
inline constexpr uint8_t OpTable2 = 0xB0;
inline constexpr uint8_t LastFeatureOp = 7;
// How the records of a compound (or the units of a group) combine.
enum CombineMode : uint8_t {
  CombineLast = 0,
  CombineFirst = 1,
  CombineAnd = 2,
  CombineOr = 3,
  CombineLastNonzero = 4,
  CombineFirstNonzero = 5,
  CombineAndNonzero = 6,
  CombineOrAlso = 7,
};
inline constexpr size_t MaxCategorySteps = 4;
inline constexpr size_t MaxOutputPositions = 4;
inline constexpr uint8_t UnusedPosition = 255;
// Program 2 entry types: which pairs of morphs an entry weighs.
enum PairType : uint8_t { PairsAdjacent = 0, PairsFirstLater = 1, PairsEarlierLast = 2, PairsFirstLast = 3 };
inline constexpr size_t CompoundEntryHead = 6;

// Pattern bytes of the phrasing rules.
inline constexpr uint8_t PatternAny = 251;
inline constexpr uint8_t PatternSkip = 252;
inline constexpr uint8_t PatternBegin = 253;
inline constexpr uint8_t PatternJoin = 254;
inline constexpr uint8_t PatternSet = 255;
inline constexpr uint8_t MaxPatternValue = 250;
inline constexpr uint8_t MarkerBegins = 255;

// ASSE.
inline constexpr uint8_t SoundMagic0 = 100;
inline constexpr uint8_t SoundMagic1 = 1;
inline constexpr size_t SymbolPropertiesSize = 512;
inline constexpr uint16_t SonorityMask = 0x000F;
inline constexpr uint16_t StressMarkMask = 0x0030;
inline constexpr int StressMarkShift = 4;
inline constexpr uint16_t LengthMarkMask = 0x00C0;
inline constexpr int LengthMarkShift = 6;
inline constexpr uint16_t SyllableMark = 0x0100;
// Junction types and the boundaries they give a morph's first item.
inline constexpr uint8_t JunctionSoft = 1;
inline constexpr uint8_t JunctionSyllable = 2;
inline constexpr uint8_t JunctionPart = 3;
inline constexpr uint8_t OnsetEnd = 0x0A;
// Substitution patterns: a set of alternative codes, and the word end.
inline constexpr uint8_t SetOpen = 1;
inline constexpr uint8_t SetClose = 3;
inline constexpr uint8_t WordEndMark = '#';

// DTRE.
inline constexpr int TreeVersionMajor = 1;
inline constexpr int TreeVersionMinor = 1;
inline constexpr size_t SentenceFeatures = 46;
inline constexpr size_t FeatureMaskBytes = 6;
inline constexpr size_t UnusedTreeNumbers = 8;

}  // namespace snv::pars
