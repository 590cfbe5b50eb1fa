/*
 * Prints a usage line to stderr and returns 1, whatever the arguments.
 */
#include <cstdio>

int main(int argc, char** argv) {
  std::fputs("usage: halvoren [options] source.asm\n", stderr);
  return 1;
}
