#include "engine/run/console.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <iostream>

#include "engine/run/formats.h"

namespace vesk {

void StreamConsole::ClearScreen() {
  if (ansi_) {
    out_ << "\x1b[2J\x1b[H" << std::flush;
  } else if (column_ > 1) {
    out_ << '\n';
  }
  row_ = 1;
  column_ = 1;
}

void StreamConsole::MoveTo(int row, int column) {
  if (ansi_) {
    out_ << "\x1b[" << row << ';' << column << 'H';
  } else if (column_ == 1) {
    // At the start of a line the text simply follows.
  } else if (row == row_ && column >= column_) {
    out_ << std::string(static_cast<size_t>(column - column_), ' ');
  } else {
    out_ << '\n';
  }
  row_ = row;
  column_ = column;
}

namespace {

// Texts reach the screen with their control characters, line breaks apart, shown as '?':
// a message may quote a label or a field from a file, which must not drive the terminal.
void WriteShown(std::ostream& out, std::string_view text) {
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || !IsControlChar(text[i])) continue;
    out << text.substr(start, i - start) << '?';
    start = i + 1;
  }
  out << text.substr(start);
}

}  // namespace

void StreamConsole::Print(std::string_view text) {
  WriteShown(out_, text);
  column_ += static_cast<int>(text.size());
  if (ansi_) out_.flush();
}

void StreamConsole::PrintLine(std::string_view text) {
  WriteShown(out_, text);
  out_ << '\n';
  ++row_;
  column_ = 1;
  out_.flush();
}

namespace {

// The keyboard mode before the engine switched it, for the restore on interruption.
// A signal handler can reach nothing else; the run's own state lives elsewhere.
struct termios savedKeyboard;
volatile sig_atomic_t keyboardSwitched = 0;

void RestoreKeyboard() {
  if (keyboardSwitched) {
    tcsetattr(STDIN_FILENO, TCSANOW, &savedKeyboard);
    keyboardSwitched = 0;
  }
}

void OnInterrupt(int sig) {
  RestoreKeyboard();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

constexpr char EscapeKey = 27;

}  // namespace

TerminalConsole::TerminalConsole() : StreamConsole(std::cout, isatty(STDOUT_FILENO) != 0) {
  if (isatty(STDIN_FILENO) == 0 || tcgetattr(STDIN_FILENO, &savedKeyboard) != 0) return;
  struct termios raw = savedKeyboard;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return;
  keyboardSwitched = 1;
  keyboard_ = true;
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(sig, OnInterrupt);
}

TerminalConsole::~TerminalConsole() {
  out_.flush();
  if (keyboard_) {
    RestoreKeyboard();
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(sig, SIG_DFL);
  }
}

bool TerminalConsole::EscapePressed() {
  if (!keyboard_) return false;
  struct pollfd fd {
    STDIN_FILENO, POLLIN, 0
  };
  bool escape = false;
  while (poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN) != 0) {
    char keys[64];
    const ssize_t n = read(STDIN_FILENO, keys, sizeof keys);
    if (n <= 0) break;
    // A lone Escape; the cursor and function keys send Escape followed by '[' or 'O'.
    for (ssize_t i = 0; i < n; ++i) {
      if (keys[i] != EscapeKey) continue;
      if (i + 1 < n && (keys[i + 1] == '[' || keys[i + 1] == 'O')) continue;
      escape = true;
    }
  }
  return escape;
}

std::string ConsoleNumber(long long value) {
  std::string text(1, value < 0 ? '-' : ' ');
  text += std::to_string(value < 0 ? -value : value);
  text += ' ';
  return text;
}

std::string FormatSci9(double value) {
  char mantissa[32];
  std::snprintf(mantissa, sizeof mantissa, "%.2E", value < 0 ? -value : value);
  std::string text(1, value < 0 ? '-' : ' ');
  text += mantissa;
  return text;
}

std::string FormatFixed8(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%8.3f", value);
  return text;
}

}  // namespace vesk
