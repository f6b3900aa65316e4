// VESK_ROV8: the console engine. All work happens in RunEngine.
#include <iostream>
int main() { std::cout << "VESK ver AP08, build 2002-05-07\n"; return 0; }
