// Runs the file-name dialogue as a program would: dialogue_driver ROUTINE
// MUSTEXIST PROMPT [CALLS]. ROUTINE is getname or getspc; after every call
// the answer and the status are shown as one console line.
#include <cstdlib>
#include <string>

#include "spectrum/file_name_dialogue.h"
#include "spectrum/runtime/runtime.h"
#include "spectrum/text/text_io.h"

using namespace spectrum;

int main(int argc, char** argv) {
  const char* const no_arguments[] = {argv[0]};
  Runtime rt(1, no_arguments);
  if (argc < 4) rt.stop("usage: dialogue_driver getname|getspc MUSTEXIST PROMPT [CALLS]");
  const std::string routine = argv[1];
  const std::int16_t must_exist = static_cast<std::int16_t>(std::atoi(argv[2]));
  const Text<72> prompt = make_text<72>(argv[3]);
  const int calls = argc > 4 ? std::atoi(argv[4]) : 1;
  for (int call = 0; call < calls; ++call) {
    Text<12> name = make_text<12>("");
    std::int16_t status = 99;
    if (routine == "getspc") GETSPC(rt, prompt, name, must_exist, status);
    else GETNAME(rt, prompt, name, must_exist, status);
    write_free(rt, console_unit,
               {value(std::string_view("FNAME=")), value(view(name)), value(std::string_view(" ISTAT=")),
                value(status)});
  }
  rt.stop();
}
