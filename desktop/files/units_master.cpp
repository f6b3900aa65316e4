#include "units_master.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "sheet/text.h"

namespace vesk::files {

namespace {

// Items of the file one after the other: an item ends at a comma or a line end (CR LF, LF or
// a lone CR); blanks around an unquoted item are dropped; a quoted item keeps everything up to
// its closing quote, commas and blanks included, and whatever stands between the closing quote
// and the next separator is skipped.
class ItemReader {
 public:
  explicit ItemReader(std::string_view text) : text_(text) {}

  // The next item, or nothing at the end of the text.
  std::optional<std::string> Next() {
    SkipBlanks();
    if (pos_ >= text_.size()) return std::nullopt;
    std::string item;
    if (text_[pos_] == '"') {
      const std::size_t close = text_.find('"', pos_ + 1);
      const std::size_t end = close == std::string_view::npos ? text_.size() : close;
      item.assign(text_.substr(pos_ + 1, end - pos_ - 1));
      pos_ = close == std::string_view::npos ? text_.size() : close + 1;
      while (pos_ < text_.size() && !IsSeparator(text_[pos_])) ++pos_;
    } else {
      const std::size_t start = pos_;
      while (pos_ < text_.size() && !IsSeparator(text_[pos_])) ++pos_;
      item = sheet::Trim(text_.substr(start, pos_ - start));
    }
    SkipSeparator();
    return item;
  }

  // Skips what is left of the current line, line end included.
  void SkipLine() {
    while (pos_ < text_.size() && text_[pos_] != '\r' && text_[pos_] != '\n') ++pos_;
    SkipLineEnd();
  }

 private:
  static bool IsSeparator(char c) { return c == ',' || c == '\r' || c == '\n'; }

  void SkipBlanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }

  void SkipLineEnd() {
    if (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
  }

  void SkipSeparator() {
    if (pos_ >= text_.size()) return;
    if (text_[pos_] == ',') {
      ++pos_;
      return;
    }
    SkipLineEnd();
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

constexpr std::string_view EndMark = "/*";

}  // namespace

sheet::UnitsMaster ReadUnitsMaster(std::istream& in) {
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Separators and quotes are ASCII, so the whole text can be decoded before it is split.
  const std::string text = sheet::Cp1252ToUtf8(bytes);
  ItemReader items(text);
  sheet::UnitsMaster units;

  items.SkipLine();  // title
  int largestGroup = -1;
  for (;;) {
    const auto name = items.Next();
    if (!name || *name == EndMark) break;
    const auto longName = items.Next();
    const auto molarMass = items.Next();
    const auto group = items.Next();
    const auto defaultUnit = items.Next();
    if (!defaultUnit) break;  // the file ends inside a record
    // Records beyond the table's size are read and dropped, so the sections stay in step.
    if (units.Components.size() >= sheet::MaxUnitRecords) continue;
    sheet::UnitComponent c;
    c.Name = *name;
    c.LongName = *longName;
    c.MolarMass = sheet::NumberValue(*molarMass);
    c.Group = static_cast<int>(std::lround(sheet::NumberValue(*group)));
    c.DefaultUnit = *defaultUnit;
    if (c.Group > largestGroup) largestGroup = c.Group;
    units.Components.push_back(std::move(c));
  }

  for (int i = 0; i < 3; ++i) items.SkipLine();

  bool ended = false;
  // Group g runs until the item naming group g + 1; the end mark closes the last group.
  for (int group = 0; group <= largestGroup && !ended; ++group) {
    const std::string nextGroup = std::to_string(group + 1);
    for (;;) {
      const auto name = items.Next();
      if (!name || *name == EndMark) {
        ended = true;
        break;
      }
      if (*name == nextGroup) break;
      const auto factor = items.Next();
      const auto flag = items.Next();
      if (!flag) {
        ended = true;
        break;
      }
      if (units.Units.size() >= sheet::MaxUnitRecords) continue;
      units.Units.push_back({group, *name, sheet::NumberValue(*factor), sheet::Trim(*flag) == "Y"});
    }
  }
  return units;
}

sheet::UnitsMaster ReadUnitsMasterFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return ReadUnitsMaster(in);
}

}  // namespace vesk::files
