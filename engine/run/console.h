// The engine's console: a fixed screen layout on a terminal, plain scrolling text
// otherwise, and a poll for the Escape key that never waits.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace vesk {

class Console {
 public:
  virtual ~Console() = default;
  virtual void ClearScreen() = 0;
  // Row and column counted from 1, row first.
  virtual void MoveTo(int row, int column) = 0;
  virtual void Print(std::string_view text) = 0;
  // Prints text, then ends the line.
  virtual void PrintLine(std::string_view text = {}) = 0;
  // True when the user has pressed Escape since the last poll.
  virtual bool EscapePressed() = 0;
};

// A console over an output stream. With ansi, screen clearing and cursor placement use
// the terminal's escape sequences. Without it the output scrolls: a move to a later
// place on the same row fills with blanks, any other move ends the current line when it
// holds text, so every text still comes out, in order, without indentation.
class StreamConsole : public Console {
 public:
  StreamConsole(std::ostream& out, bool ansi) : out_(out), ansi_(ansi) {}
  void ClearScreen() override;
  void MoveTo(int row, int column) override;
  void Print(std::string_view text) override;
  void PrintLine(std::string_view text = {}) override;
  bool EscapePressed() override { return false; }

 protected:
  std::ostream& out_;

 private:
  bool ansi_;
  int row_ = 1;
  int column_ = 1;
};

// The process's own console: standard output (escape sequences when it is a terminal)
// and, when standard input is a terminal, the keyboard switched to unbuffered input
// without echo for the Escape poll. The keyboard mode is restored on destruction and
// when the process is interrupted.
class TerminalConsole : public StreamConsole {
 public:
  TerminalConsole();
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;
  bool EscapePressed() override;

 private:
  bool keyboard_ = false;
};

// A number as the console prints it: a blank or a minus sign, the digits, one blank.
std::string ConsoleNumber(long long value);

// "##.##^^^^": sign position, one digit, point, two decimals, four-character exponent.
std::string FormatSci9(double value);

// "####.###": right-aligned in eight characters with three decimals.
std::string FormatFixed8(double value);

}  // namespace vesk
