/*
 * Turns the program's arguments into a Command and supplies the usage texts. ParseCommandLine
 * takes the command from the second argument and passes a cursor over the rest to the parsing
 * loops. The say command has its own loop with many options, while voices, register and unregister
 * accept just the engine library. Wrong input is thrown as UsageError. A help request ends parsing
 * at once, so arguments after it go unchecked.
 */
#include "tools/sonvel/CommandLine.h"

#include "tools/common/NumberArgument.h"
#include "tools/enginehost/Utf16.h"

namespace sonvel {

namespace {

// A cursor over the arguments. It refers to the caller's vector, which must outlive it, and the
// strings it returns stay valid as it advances. Take does not check the end, so Done has to be
// asked first.
struct ArgumentList {
  const std::vector<std::string>& items;
  size_t next = 1;

  bool Done() const { return next >= items.size(); }
  const std::string& Take() { return items[next++]; }
  // Takes the next argument whatever it looks like, which lets "--rate -5" work; equally, "-o
  // --ssml" names a file "--ssml".
  const std::string& ValueOf(const std::string& option) {
    if (Done()) throw UsageError(option + " needs a value");
    return Take();
  }
};

// The flag, not the text, records that a text was given, because an empty argument counts as one
// and standard input is stored with an empty text.
void SetText(SayOptions& say, TextSource source, const std::string& text, bool& textSeen) {
  if (textSeen) throw UsageError("say takes one text (an argument, -f FILE or -)");
  say.source = source;
  say.text = text;
  textSeen = true;
}

// The text goes to the engine in the inline tag #AFX=TEXT#, which the
// tokenizer reads up to the next "#" within its look-ahead of 896 characters.
std::string ParseEffect(const std::string& text) {
  if (text.empty()) throw UsageError("--effect needs an effect text, e.g. --effect 'GA=1:-6;'");
  if (text.find('#') != std::string::npos) throw UsageError("--effect: an effect text cannot hold '#'");
  // The size is in bytes, and UTF-8 never has fewer bytes than UTF-16 units, so 800 stays below
  // the look-ahead with room for the tag. Text outside ASCII reaches the limit sooner: 401
  // two-byte letters are refused.
  if (text.size() > 800) throw UsageError("--effect: an effect text of at most 800 characters");
  try {
    // The result is dropped; the conversion runs here so that text it rejects is reported as a
    // usage error.
    Utf16FromUtf8(text);
  } catch (const std::runtime_error& error) {
    throw UsageError(std::string("--effect: ") + error.what());
  }
  return text;
}

bool IsHelp(const std::string& arg) { return arg == "--help" || arg == "-h"; }

// Options may come before or after the text, and a repeated option replaces its earlier value,
// whereas a second text is an error. On help the options read so far are returned, without
// requiring a text.
SayOptions ParseSay(ArgumentList& args, bool& help) {
  SayOptions say;
  bool textSeen = false;
  while (!args.Done()) {
    const std::string& arg = args.Take();
    if (IsHelp(arg)) {
      help = true;
      return say;
    }
    if (arg == "-o") {
      say.outputPath = args.ValueOf(arg);
    } else if (arg == "-f") {
      SetText(say, TextSource::File, args.ValueOf(arg), textSeen);
    } else if (arg == "-") {
      SetText(say, TextSource::StandardInput, "", textSeen);
    } else if (arg == "--voice") {
      say.voice = args.ValueOf(arg);
    } else if (arg == "--fonts") {
      say.fontsDirectory = args.ValueOf(arg);
    } else if (arg == "--rate") {
      say.rate = ParseNumber(args.ValueOf(arg), -10, 10, arg);
    } else if (arg == "--volume") {
      say.volume = ParseNumber(args.ValueOf(arg), 0, 100, arg);
    } else if (arg == "--pitch") {
      say.pitch = ParseNumber(args.ValueOf(arg), -10, 10, arg);
    } else if (arg == "--events") {
      say.eventsPath = args.ValueOf(arg);
    } else if (arg == "--trace") {
      say.tracePath = args.ValueOf(arg);
    } else if (arg == "--engine") {
      say.enginePath = args.ValueOf(arg);
    } else if (arg == "--effect") {
      say.effect = ParseEffect(args.ValueOf(arg));
    } else if (arg == "--ssml") {
      say.ssml = true;
    } else if (arg == "--abort-after") {
      // The upper bound is one day in milliseconds, which fits an int; the lower bound of 0 makes
      // the cast to unsigned harmless.
      say.abortAfterMs = static_cast<unsigned>(ParseNumber(args.ValueOf(arg), 0, 86400000, arg));
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A text that begins with a dash, such as "-5 degrees", ends up here too; it can be given by
      // file or standard input instead.
      throw UsageError("unknown option " + arg);
    } else {
      SetText(say, TextSource::Argument, arg, textSeen);
    }
  }
  if (!textSeen) throw UsageError("say needs a text (an argument, -f FILE or -)");
  return say;
}

}  // namespace

// The bounds must fit an int, since the accepted value is narrowed to one.
int ParseNumber(const std::string& text, long low, long high, const std::string& what) {
  std::optional<long> value = tools::ParseWholeNumber(text, low, high);
  if (!value) throw UsageError(tools::BadNumberMessage(what, text, low, high));
  return static_cast<int>(*value);
}

Command ParseCommandLine(const std::vector<std::string>& arguments) {
  Command command;
  if (arguments.size() < 2) throw UsageError("no command given (say, voices, register, unregister)");
  command.name = arguments[1];
  ArgumentList args{arguments};
  // Skips the program name and the command.
  args.next = 2;
  if (command.name == "say") {
    command.say = ParseSay(args, command.help);
    return command;
  }
  if (command.name == "voices" || command.name == "register" || command.name == "unregister") {
    // The engine library may be named for these too.
    while (!args.Done()) {
      const std::string& arg = args.Take();
      if (IsHelp(arg)) {
        command.help = true;
        return command;
      }
      if (arg == "--engine") {
        command.say.enginePath = args.ValueOf(arg);
      } else {
        throw UsageError(command.name + " takes no argument " + arg);
      }
    }
    return command;
  }
  if (command.name == "help" || command.name == "--help" || command.name == "-h") {
    // The three spellings become one name, so a caller has a single case to test. Further
    // arguments are ignored.
    command.name = "help";
    return command;
  }
  throw UsageError("unknown command " + command.name);
}

std::string CommandUsage(const std::string& name) {
  if (name == "say") {
    // Keeps the part of the shared text before the line for voices. The search string must match
    // that line, seven leading spaces included; if it is not found, the whole text is used.
    return std::string(UsageText()).substr(0, std::string(UsageText()).find("       sonvel voices")) +
           "Speaks the text (an argument, a UTF-8 file, or standard input) into a WAV file, to standard output\n"
           "or to the sound card, and writes the events of the speech to a file.\n";
  }
  if (name == "voices") {
    return "usage: sonvel voices [--engine LIBRARY]\n"
           "Lists the voices of the engine's catalogue and the voice tokens in the registry.\n";
  }
  if (name == "register" || name == "unregister") {
    return "usage: sonvel " + name + " [--engine LIBRARY]\n" +
           (name == "register" ? "Registers" : "Unregisters") + " the engine library as a COM server.\n";
  }
  // Other names, "help" among them, get the full usage.
  return UsageText();
}

const char* UsageText() {
  return "usage: sonvel say [TEXT | -f FILE | -] [-o FILE.wav | -o -] [--voice NAME] [--fonts DIR]\n"
         "                  [--rate -10..10] [--volume 0..100] [--pitch -10..10] [--events FILE]\n"
         "                  [--ssml] [--effect TEXT] [--trace FILE] [--abort-after MS] [--engine LIBRARY]\n"
         "       sonvel voices | register | unregister [--engine LIBRARY]\n";
}

}  // namespace sonvel
