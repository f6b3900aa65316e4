#include "engine/model/text_reader.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace vesk {

namespace {

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

}  // namespace

std::string TrimField(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  return std::string(text.substr(b, e - b));
}

std::string Quoted(std::string_view text) {
  std::string out = "'";
  out.append(text);
  out += '\'';
  return out;
}

ScannedNumber ScanNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  size_t j = i;
  const bool plus = j < text.size() && text[j] == '+';
  const bool minus = j < text.size() && text[j] == '-';
  if (plus || minus) ++j;
  int mantissaDigits = 0;
  bool point = false;
  for (; j < text.size(); ++j) {
    const char c = text[j];
    if (c >= '0' && c <= '9') {
      ++mantissaDigits;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  // The desktop writes a zero in scientific notation as ".E+0": a point without digits
  // reads as 0 when an exponent follows.
  const bool bareZero = mantissaDigits == 0 && point;
  if (mantissaDigits == 0 && !bareZero) return {};
  bool fortranExponent = false;  // 1D2, which from_chars does not take
  bool negativeExponent = false;
  bool exponent = false;
  if (j < text.size() && (text[j] == 'E' || text[j] == 'e' || text[j] == 'D' || text[j] == 'd')) {
    size_t k = j + 1;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) negativeExponent = text[k++] == '-';
    const size_t firstDigit = k;
    while (k < text.size() && text[k] >= '0' && text[k] <= '9') ++k;
    if (k > firstDigit) {
      fortranExponent = text[j] == 'D' || text[j] == 'd';
      exponent = true;
      j = k;
    }
  }
  if (bareZero) return exponent ? ScannedNumber{j, 0.0, false, true, false} : ScannedNumber{};

  // from_chars reads the number in place unless it starts with '+' or has a D exponent.
  std::string normalised;
  std::string_view number = text.substr(plus ? i + 1 : i, j - (plus ? i + 1 : i));
  if (fortranExponent) {
    normalised.assign(number);
    for (char& c : normalised)
      if (c == 'D' || c == 'd') c = 'e';
    number = normalised;
  }
  ScannedNumber scanned{j, 0.0, fortranExponent, false, false};
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(),
                                         scanned.value, std::chars_format::general);
  (void)end;
  if (ec == std::errc::result_out_of_range) {
    // Beyond the double range: huge values become infinite, tiny ones zero.
    scanned.outOfRange = true;
    scanned.value = exponent && negativeExponent ? 0.0 : (minus ? -HUGE_VAL : HUGE_VAL);
  }
  return scanned;
}

bool ParseDecimalNumber(std::string_view text, double& value) {
  // A '+' is dropped once; what follows may still carry the number's own sign.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+' || text.front() == ' ') return false;
  const ScannedNumber n = ScanNumber(text);
  if (n.length != text.size() || n.fortranExponent || n.pointZero || n.outOfRange) return false;
  value = n.value;
  return true;
}

namespace {

// A UTF-8 byte-order mark before the first line (an editor's, not the text's) is
// skipped; the same bytes later in a file, or a first byte 0xEF that starts no mark,
// are text. Kept out of the line loop, which runs for every character.
[[gnu::noinline]] void SkipByteOrderMark(std::streambuf& buf) {
  if (buf.pubseekoff(0, std::ios::cur, std::ios::in) != std::streampos(0)) return;
  char head[3] = {};
  if (buf.sgetn(head, 3) != 3 || std::memcmp(head, "\xEF\xBB\xBF", 3) != 0)
    buf.pubseekpos(0, std::ios::in);
}

}  // namespace

LineRead ReadTextLine(std::istream& in, std::string& line) {
  line.clear();
  if (!in.good() || in.rdbuf() == nullptr) {
    in.setstate(std::ios::failbit);
    return LineRead::End;
  }
  std::streambuf& buf = *in.rdbuf();
  bool nul = false;
  try {
    if (buf.sgetc() == 0xEF) SkipByteOrderMark(buf);
    for (;;) {
      const int c = buf.sbumpc();
      // Every character above CR is text: one test for nearly all of them.
      if (c > '\r') {
        if (line.size() >= MaxLineLength) return LineRead::TooLong;
        line.push_back(static_cast<char>(c));
        continue;
      }
      // A line ends with LF, CR LF or a CR alone (the old Macintosh convention).
      if (c == '\n') break;
      if (c == '\r') {
        if (buf.sgetc() == '\n') buf.sbumpc();
        break;
      }
      if (c == std::char_traits<char>::eof()) {
        in.setstate(line.empty() ? std::ios::eofbit | std::ios::failbit : std::ios::eofbit);
        if (line.empty()) return LineRead::End;
        break;
      }
      if (line.size() >= MaxLineLength) return LineRead::TooLong;
      if (c == '\0') nul = true;
      line.push_back(static_cast<char>(c));
    }
  } catch (const std::exception&) {
    // A file that cannot be read (a folder, a device error) ends like an empty one, as a
    // stream's own line reading would end it.
    in.setstate(std::ios::badbit);
    line.clear();
    return LineRead::End;
  }
  return nul ? LineRead::Nul : LineRead::Ok;
}

std::string LineFault(LineRead fault) {
  return fault == LineRead::TooLong
             ? "is longer than " + std::to_string(MaxLineLength) + " characters"
             : std::string("holds a NUL character");
}

// ---------------------------------------------------------------------------
// FieldReader

bool FieldReader::NextLine(std::string& line) {
  open_ = false;
  const LineRead read = ReadTextLine(in_, line);
  if (read == LineRead::End) return false;
  ++line_;
  if (read != LineRead::Ok)
    throw LoadError(fileName_ + ", line " + std::to_string(line_) + " " + LineFault(read) + ".");
  return true;
}

void FieldReader::SkipLine(std::string_view what) {
  std::string ignored;
  if (!NextLine(ignored)) FailAtEnd(what);
}

void FieldReader::Fail(std::string_view text) const {
  throw LoadError(fileName_ + ", line " + std::to_string(line_) + ": " + std::string(text));
}

void FieldReader::FailAtEnd(std::string_view what) const {
  throw LoadError(fileName_ + ": the file ends after line " + std::to_string(line_) + ", before " +
                  std::string(what) + ".");
}

void FieldReader::StartField(std::string_view what) {
  for (;;) {
    if (!open_) {
      if (!NextLine(cur_)) FailAtEnd(what);
      open_ = true;
      pos_ = 0;
    }
    while (pos_ < cur_.size() && IsBlank(cur_[pos_])) ++pos_;
    if (pos_ < cur_.size()) return;
    open_ = false;  // the record goes on on the next line
  }
}

std::string FieldReader::Text(std::string_view what) {
  StartField(what);
  const size_t comma = cur_.find(',', pos_);
  const size_t end = comma == std::string::npos ? cur_.size() : comma;
  std::string text = TrimField(std::string_view(cur_).substr(pos_, end - pos_));
  pos_ = comma == std::string::npos ? cur_.size() : comma + 1;
  return text;
}

double FieldReader::Number(std::string_view what) {
  StartField(what);
  size_t end = pos_;
  while (end < cur_.size() && cur_[end] != ',' && !IsBlank(cur_[end])) ++end;
  const std::string_view token = std::string_view(cur_).substr(pos_, end - pos_);
  double value = 0.0;
  if (!ParseDecimalNumber(token, value))
    Fail("expected a number for " + std::string(what) + ", found " +
         Quoted(token.empty() ? std::string_view("(empty)") : token) + ".");
  pos_ = end;
  while (pos_ < cur_.size() && IsBlank(cur_[pos_])) ++pos_;
  if (pos_ < cur_.size() && cur_[pos_] == ',') ++pos_;
  return value;
}

float FieldReader::Single(std::string_view what) {
  const double value = Number(what);
  if (std::fabs(value) > std::numeric_limits<float>::max())
    Fail("the value for " + std::string(what) + " is out of the single-precision range.");
  return static_cast<float>(value);
}

int FieldReader::Integer(std::string_view what) {
  const double value = Number(what);
  if (value < std::numeric_limits<int16_t>::min() - 0.5 ||
      value >= std::numeric_limits<int16_t>::max() + 0.5)
    Fail("the value for " + std::string(what) + " is out of the integer range.");
  return static_cast<int>(std::nearbyint(value));
}

void FieldReader::EndRecord(std::string_view what) {
  if (open_) {
    while (pos_ < cur_.size() && (IsBlank(cur_[pos_]) || cur_[pos_] == ',')) ++pos_;
    if (pos_ < cur_.size())
      Fail("unexpected text after " + std::string(what) + ": " + Quoted(cur_.substr(pos_)) + ".");
  }
  open_ = false;
}

}  // namespace vesk
