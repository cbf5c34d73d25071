#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the module wrote, read back: one item per reply line or event, an
// audio block as "audio N" (its samples kept), an index mark as "mark NAME".

namespace sonvel::test {

struct ModuleItem {
  std::string text;
  std::vector<int16_t> samples;  // of an audio block
};

// The data of a "705-AUDIO" line, unescaped; false when an escape byte
// ends it.
inline bool UnescapeAudio(const std::string& escaped, std::string& data) {
  data.clear();
  for (size_t i = 0; i < escaped.size(); ++i) {
    auto byte = static_cast<unsigned char>(escaped[i]);
    if (byte == 0x7D) {
      if (++i >= escaped.size()) return false;
      byte = static_cast<unsigned char>(escaped[i]) ^ 0x20;
    }
    data += static_cast<char>(byte);
  }
  return true;
}

// Folds the lines of multi-line events into items; other lines stay as
// they are. A malformed block becomes "bad audio: …".
inline std::vector<ModuleItem> ModuleItems(const std::vector<std::string>& lines) {
  std::vector<ModuleItem> items;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.starts_with("700-") && i + 1 < lines.size() && lines[i + 1] == "700 INDEX MARK") {
      items.push_back({"mark " + line.substr(4), {}});
      ++i;
      continue;
    }
    if (!line.starts_with("705-")) {
      items.push_back({line, {}});
      continue;
    }
    std::string header, data;
    size_t samples = 0;
    for (; i < lines.size() && lines[i] != "705 AUDIO"; ++i) {
      if (lines[i].starts_with("705-num_samples=")) samples = std::stoul(lines[i].substr(16));
      if (lines[i].starts_with("705-AUDIO")) {
        if (lines[i].size() < 10 || lines[i][9] != '\0' || !UnescapeAudio(lines[i].substr(10), data)) {
          data = "?";
        }
      } else {
        header += lines[i] + "|";
      }
    }
    ModuleItem item;
    if (header.find("705-bits=16|705-num_channels=1|") != 0 || data.size() != samples * 2) {
      item.text = "bad audio: " + header;
    } else {
      item.text = "audio " + std::to_string(samples);
      for (size_t s = 0; s < samples; ++s) {
        item.samples.push_back(static_cast<int16_t>(static_cast<unsigned char>(data[2 * s]) |
                                                    static_cast<unsigned char>(data[2 * s + 1]) << 8));
      }
    }
    items.push_back(std::move(item));
  }
  return items;
}

inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

inline std::vector<std::string> ItemTexts(const std::vector<ModuleItem>& items) {
  std::vector<std::string> texts;
  for (const ModuleItem& item : items) texts.push_back(item.text);
  return texts;
}

}  // namespace sonvel::test
