#include <cstdio>

// The main window arrives with the window framework; until then the program
// says so instead of pretending to run.
int main() {
    std::fputs("velmora: the main window is not built yet; see README.md for what works today.\n",
               stderr);
    return 1;
}
