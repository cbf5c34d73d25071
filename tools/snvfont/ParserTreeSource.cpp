// DTRE as text:
//   weight 40                    of the trees against the lexical score, in percent
//   features 0 11 44 45          the sentence features the trees test
//   tree
//   if 44 = 0                    sentence feature 44 equals 0 ("<": is below)
//     leaf 3:200 5:40            category low byte : probability
//   else
//     leaf 5:200
// Optional lines: "version 1 1", "unused N N N N N N N N", "key-bytes 1",
// "value-bytes 1".
#include <algorithm>
#include <array>
#include <string>

#include "engine/text/DecisionTrees.h"
#include "tools/snvfont/ParserSourceText.h"
#include "tools/snvfont/ParserSources.h"

namespace snvfont {

namespace {

using snv::DecisionTreeModel;
using snv::TreeNode;
namespace pars = snv::pars;

constexpr size_t MaskFeatures = pars::FeatureMaskBytes * 8;

class TreeSource {
 public:
  std::vector<uint8_t> Compile(const std::string& source) {
    lines_ = SourceLines(source);
    while (at_ < lines_.size() && lines_[at_].tokens[0] != "tree") ReadHeaderLine(lines_[at_++]);
    if (at_ == lines_.size()) throw CompileError(0, "the trees need a 'tree' line");
    ExpectTokens(lines_[at_], 1, "tree");
    ++at_;
    SelectedOrder();
    model_.nodes.emplace_back();
    ReadNode(0, 0);
    if (at_ < lines_.size()) throw CompileError(lines_[at_].number, "the tree ends before this line");
    std::optional<std::vector<uint8_t>> bytes = snv::WriteDecisionTrees(model_);
    if (!bytes) throw CompileError(0, "a value does not fit in the key or value bytes");
    return *bytes;
  }

 private:
  void ReadHeaderLine(const SourceLine& line) {
    const std::string_view key = line.tokens[0];
    auto number = [&](size_t index, uint32_t max) {
      return static_cast<uint8_t>(ParseNumber(TokenAt(line, index, "a number"), max, line.number, std::string(key)));
    };
    if (key == "weight") {
      ExpectTokens(line, 2, "weight PERCENT");
      model_.weight = number(1, 255);
    } else if (key == "version") {
      ExpectTokens(line, 3, "version MAJOR MINOR");
      model_.major = number(1, 255);
      model_.minor = number(2, 255);
    } else if (key == "features") {
      for (size_t t = 1; t < line.tokens.size(); ++t) {
        const uint8_t feature = number(t, MaskFeatures - 1);
        model_.mask[feature / 8] |= static_cast<uint8_t>(1u << (feature % 8));
      }
    } else if (key == "unused") {
      ExpectTokens(line, 1 + pars::UnusedTreeNumbers, "unused N N N N N N N N");
      for (size_t i = 0; i < pars::UnusedTreeNumbers; ++i) model_.unused[i] = number(i + 1, 255);
    } else if (key == "key-bytes" || key == "value-bytes") {
      ExpectTokens(line, 2, std::string(key) + " N");
      (key == "key-bytes" ? model_.keyBytes : model_.valueBytes) = number(1, 8);
    } else {
      throw CompileError(line.number, "unknown line '" + std::string(key) + "'");
    }
  }

  // Where each sentence feature stands among the selected ones.
  void SelectedOrder() {
    uint8_t index = 0;
    place_.fill(-1);
    for (size_t f = 0; f < MaskFeatures; ++f)
      if (model_.mask[f / 8] & (1u << (f % 8))) place_[f] = index++;
  }

  const SourceLine& Line(const char* what) {
    if (at_ >= lines_.size()) throw CompileError(0, std::string("the tree ends without ") + what);
    return lines_[at_++];
  }

  void ReadNode(uint32_t index, int depth) {
    if (depth > 1000) throw CompileError(lines_[at_ - 1].number, "the tree is nested too deep");
    const SourceLine& line = Line("its last node");
    TreeNode node;
    if (line.tokens[0] == "leaf") {
      for (size_t t = 1; t < line.tokens.size(); ++t) {
        const std::string_view entry = line.tokens[t];
        const size_t colon = entry.find(':');
        if (colon == std::string_view::npos) throw CompileError(line.number, "a leaf entry is KEY:PROBABILITY");
        const uint64_t key = ParseNumber(entry.substr(0, colon), UINT32_MAX, line.number, "the key");
        const uint8_t probability = static_cast<uint8_t>(ParseNumber(entry.substr(colon + 1), 255, line.number, "the probability"));
        node.entries.emplace_back(key, probability);
      }
      if (node.entries.size() > 255) throw CompileError(line.number, "a leaf has at most 255 entries");
      model_.nodes[index] = std::move(node);
      return;
    }
    if (line.tokens[0] != "if" || line.tokens.size() != 4 || (line.tokens[2] != "=" && line.tokens[2] != "<"))
      throw CompileError(line.number, "expected 'leaf KEY:P ...' or 'if FEATURE = VALUE' ('<' for below)");
    const uint32_t feature = ParseNumber(line.tokens[1], MaskFeatures - 1, line.number, "the feature");
    if (place_[feature] < 0) throw CompileError(line.number, "feature " + std::to_string(feature) + " is not in 'features'");
    node.leaf = false;
    node.feature = static_cast<uint8_t>(place_[feature]);
    node.less = line.tokens[2] == "<" ? 1 : 0;
    node.value = ParseNumber(line.tokens[3], UINT32_MAX, line.number, "the value");
    node.pass = static_cast<uint32_t>(model_.nodes.size());
    model_.nodes.emplace_back();
    ReadNode(node.pass, depth + 1);
    const SourceLine& otherwise = Line("its 'else'");
    if (otherwise.tokens.size() != 1 || otherwise.tokens[0] != "else")
      throw CompileError(otherwise.number, "expected 'else'");
    node.fail = static_cast<uint32_t>(model_.nodes.size());
    model_.nodes.emplace_back();
    ReadNode(node.fail, depth + 1);
    model_.nodes[index] = std::move(node);
  }

  std::vector<SourceLine> lines_;
  size_t at_ = 0;
  DecisionTreeModel model_;
  std::array<int, MaskFeatures> place_{};
};

bool NodeText(const DecisionTreeModel& model, const std::array<int, MaskFeatures>& features, uint32_t index,
              int depth, std::string& out) {
  const TreeNode& node = model.nodes[index];
  const std::string indent(static_cast<size_t>(depth) * 2, ' ');
  if (node.leaf) {
    out += indent + "leaf";
    for (const auto& [key, probability] : node.entries) out += " " + std::to_string(key) + ":" + std::to_string(probability);
    out += "\n";
    return true;
  }
  if (node.feature >= features.size() || features[node.feature] < 0) return false;
  out += indent + "if " + std::to_string(features[node.feature]) + (node.less ? " < " : " = ") + std::to_string(node.value) + "\n";
  if (!NodeText(model, features, node.pass, depth + 1, out)) return false;
  out += indent + "else\n";
  return NodeText(model, features, node.fail, depth + 1, out);
}

std::optional<std::string> DecompileTrees(const std::vector<uint8_t>& bytes) {
  const std::optional<DecisionTreeModel> model = snv::ReadDecisionTrees(bytes.data(), bytes.size());
  if (!model) return std::nullopt;
  std::array<int, MaskFeatures> features;  // the sentence feature of each selected place
  features.fill(-1);
  std::string out = "weight " + std::to_string(model->weight) + "\n";
  if (model->major != pars::TreeVersionMajor || model->minor != pars::TreeVersionMinor)
    out += "version " + std::to_string(model->major) + " " + std::to_string(model->minor) + "\n";
  out += "features";
  size_t place = 0;
  for (size_t f = 0; f < MaskFeatures; ++f)
    if (model->mask[f / 8] & (1u << (f % 8))) {
      features[place++] = static_cast<int>(f);
      out += " " + std::to_string(f);
    }
  out += "\n";
  if (std::any_of(model->unused.begin(), model->unused.end(), [](uint8_t n) { return n != 0; })) {
    out += "unused";
    for (uint8_t n : model->unused) out += " " + std::to_string(n);
    out += "\n";
  }
  if (model->keyBytes != 1) out += "key-bytes " + std::to_string(model->keyBytes) + "\n";
  if (model->valueBytes != 1) out += "value-bytes " + std::to_string(model->valueBytes) + "\n";
  out += "tree\n";
  if (model->keyBytes > 8 || model->valueBytes > 8 || !NodeText(*model, features, 0, 0, out)) return std::nullopt;
  out.pop_back();
  return out;
}

}  // namespace

PayloadCompiler ParserTreeCompiler() {
  return {"trees",
          {{pars::ChunkIdDTRE, pars::ChunkIdPARS}},
          [](const std::string& source) { return TreeSource().Compile(source); },
          DecompileTrees};
}

}  // namespace snvfont
