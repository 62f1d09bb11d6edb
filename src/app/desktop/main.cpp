// zimra: the media inspector's window.
#include "app/desktop/app/desktop_app.h"

int main(int argc, char** argv) { return zimra::RunDesktop(argc, argv); }
