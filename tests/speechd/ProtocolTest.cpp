/*
 * Runs the speech module as a separate process and checks its side of the speech-dispatcher
 * protocol line by line. SetUp builds a font with two voices, registers one of them as a voice
 * token and writes a config that names the fake engine; a test starts the module with that config
 * or rewrites it first. Ask sends a command and collects the reply, and Speak builds on it to turn
 * a whole spoken message into items: protocol lines, marks and audio blocks with their samples.
 * Tests about speech go through INIT and AUDIO first, mostly by way of Initialise. The last test,
 * built only with SONVEL_REAL_ENGINE, compares mark positions with those the command-line tool
 * reports.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/sapi/EngineIds.h"
#include "platform/com/Guid.h"
#include "platform/registry/Registry.h"
#include "tests/platform/RegistryFixture.h"
#include "tests/speechd/ModuleProcess.h"
#include "tests/speechd/ModuleReplies.h"

namespace sonvel::test {
namespace {

namespace reg = platform::registry;
using Lines = std::vector<std::string>;

const std::string kModule = SD_SONVEL;
const std::string kFakeEngine = SONVEL_FAKE_ENGINE;
// The three ways a message that was accepted can finish. Waiting for all of them lets a message
// that ends in the wrong way show up as a failed comparison.
const Lines kSpeechEnds = {"702 END", "703 STOP", "704 PAUSE"};

// A conversation as speech-dispatcher holds it, one command and its reply
// at a time, with the fake engine: its audio is two samples per character,
// silences are silent samples, and it names in bookmarks the voice, the
// data directory and the settings it was given.
class Protocol : public RegistryFixture {
 protected:
  // The steps depend on each other: the base comes first because directory_ and the registry are
  // used below, and the font must be built before a module starts and counts its voices. A fatal
  // failure here keeps the test body from running.
  void SetUp() override {
    RegistryFixture::SetUp();
    fonts_ = directory_ + "/fonts";
    std::filesystem::create_directory(fonts_);
    std::string build = std::string(SONVEL_FONT_TOOL) + " build " SONVEL_FIXTURES "/two-voices.txt -o " + fonts_ +
                        "/two.snv";
    ASSERT_EQ(std::system(build.c_str()), 0);
    reg::Key engineKey;
    ASSERT_EQ(engineKey.Create(reg::Root::CurrentUser, "SOFTWARE\\Tervane\\Sonvel\\SAPI 5"), reg::kSuccess);
    // EnginePath is the data directory handed to the engine. The fake engine repeats it in a "mark
    // path:" bookmark, which Speak looks for.
    ASSERT_EQ(engineKey.SetString("EnginePath", fonts_), reg::kSuccess);
    // Anna has a token of the product; Bernd only his font.
    reg::Key token, attributes;
    ASSERT_EQ(token.Create(reg::Root::LocalMachine, "SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\Sonvel Anna"),
              reg::kSuccess);
    // The token carries the engine's own class id, which marks it as a voice of this product.
    // Without the token, Anna would be known from the font alone, like Bernd.
    ASSERT_EQ(token.SetString("CLSID", platform::GuidToString(snv::CLSID_SonvelTTSEngine)), reg::kSuccess);
    ASSERT_EQ(token.CreateSubkey("Attributes", attributes), reg::kSuccess);
    // The first pair fixes the element type of the list and the bare brace pairs are converted to
    // it. Language is hexadecimal: 407 is 1031 in decimal, the number the settings marks show, and
    // appears as "de" in the voice list.
    for (auto [name, value] : {std::pair{"Name", "Sonvel Anna"}, {"Vendor", "Tervane"}, {"Gender", "Female"},
                               {"Language", "407"}}) {
      ASSERT_EQ(attributes.SetString(name, value), reg::kSuccess);
    }
    config_ = directory_ + "/sonvel.conf";
    WriteFile(config_, "SonvelEngine \"" + kFakeEngine + "\"\n");
  }

  // Sends a command and returns its reply, up to one of the endings.
  Lines Ask(ModuleProcess& module, const std::string& command, const Lines& endings) {
    // Callers name the error line among the endings as well as the good one where either may come,
    // so a refusal ends the wait and is then reported by the comparison.
    module.Send(command);
    return module.LinesUntil(endings);
  }

  // A message spoken to its end: every item after "200 OK SPEAKING", the
  // fake engine's class and data directory marks left out.
  std::vector<ModuleItem> Speak(ModuleProcess& module, const std::string& command, const std::string& text) {
    // EXPECT is used because ASSERT cannot return from a function that has a result. The command
    // and its text go in two steps: the module must first say that it is ready to receive the
    // message.
    EXPECT_EQ(Ask(module, command + "\n", {"202 OK RECEIVING MESSAGE", "301 ERROR CANT SPEAK"}),
              Lines{"202 OK RECEIVING MESSAGE"});
    // A line with a single dot ends the message. Text that has a line starting with a dot must
    // therefore be passed in with that dot doubled; nothing is escaped here.
    std::vector<ModuleItem> items = ModuleItems(Ask(module, text + "\n.\n", kSpeechEnds));
    std::vector<ModuleItem> kept;
    for (ModuleItem& item : items) {
      // Only the mark with exactly this fixture's font directory is dropped. A mark with any other
      // path stays in the result and breaks the caller's comparison, so the directory is checked
      // in passing.
      if (item.text == "mark path:" + fonts_ || item.text.starts_with("mark class:")) continue;
      kept.push_back(std::move(item));
    }
    return kept;
  }

  // Brings a fresh module to the point where it accepts speech: INIT loads the engine and reports
  // both voices, then AUDIO selects the server as the way out. Call it once, before any other
  // command is sent.
  void Initialise(ModuleProcess& module) {
    ASSERT_TRUE(module.Started());
    ASSERT_EQ(Ask(module, "INIT\n", {"299 OK LOADED SUCCESSFULLY", "399 ERR CANT INIT MODULE"}),
              (Lines{"299-Sonvel: 2 voices", "299 OK LOADED SUCCESSFULLY"}));
    ASSERT_EQ(Ask(module, "AUDIO\n", {"207 OK RECEIVING AUDIO SETTINGS"}), Lines{"207 OK RECEIVING AUDIO SETTINGS"});
    ASSERT_EQ(Ask(module, "audio_output_method=server\n.\n", {"203 OK AUDIO INITIALIZED", "300 MODULE ERROR"}),
              Lines{"203 OK AUDIO INITIALIZED"});
  }

  std::string fonts_;
  std::string config_;
};

// One conversation through the commands that speak nothing. Accepted and refused values alternate
// on the same process, so the test also shows that the module carries on after a refusal.
TEST_F(Protocol, SettingUpListingAndSetting) {
  ModuleProcess module(kModule, config_);
  ASSERT_TRUE(module.Started());
  EXPECT_EQ(Ask(module, "INIT\n", {"299 OK LOADED SUCCESSFULLY", "399 ERR CANT INIT MODULE"}),
            (Lines{"299-Sonvel: 2 voices", "299 OK LOADED SUCCESSFULLY"}));
  EXPECT_EQ(Ask(module, "AUDIO\n", {"207 OK RECEIVING AUDIO SETTINGS"}), Lines{"207 OK RECEIVING AUDIO SETTINGS"});
  // A method other than "server" is refused only after the closing dot, with an explanation line
  // ahead of the error. The next AUDIO on the same module succeeds.
  EXPECT_EQ(Ask(module, "audio_output_method=pulse\naudio_pulse_device=default\n.\n", {"300 MODULE ERROR"}),
            (Lines{"300-Sonvel sends its audio through the server only (audio_output_method=server)",
                   "300 MODULE ERROR"}));
  // The command and its data go out in one write here, so the reply holds both the invitation and
  // the result.
  EXPECT_EQ(Ask(module, "AUDIO\naudio_output_method=server\n.\n", {"203 OK AUDIO INITIALIZED"}),
            (Lines{"207 OK RECEIVING AUDIO SETTINGS", "203 OK AUDIO INITIALIZED"}));
  EXPECT_EQ(Ask(module, "LOGLEVEL\nlog_level=3\n.\n", {"203 OK LOGLEVEL SET", "303 ERROR INVALID PARAMETER OR VALUE"}),
            (Lines{"207 OK RECEIVING LOGLEVEL SETTINGS", "203 OK LOGLEVEL SET"}));
  EXPECT_EQ(Ask(module, "LOGLEVEL\nlog_level=9\n.\n", {"203 OK LOGLEVEL SET", "303 ERROR INVALID PARAMETER OR VALUE"}),
            (Lines{"207 OK RECEIVING LOGLEVEL SETTINGS", "303 ERROR INVALID PARAMETER OR VALUE"}));
  // The token's voice first, then the catalogue's voices without a token.
  EXPECT_EQ(Ask(module, "LIST VOICES\n", {"200 OK VOICE LIST SENT", "304 CANT LIST VOICES"}),
            (Lines{"200-Sonvel Anna\tde\tnone", "200-Sonvel Bernd\tde\tnone", "200 OK VOICE LIST SENT"}));
  // "NULL" stands for no particular synthesis voice and must be accepted like the other values.
  // The refused SET below still gets its "203 OK RECEIVING SETTINGS" first, as the values are
  // judged after the data has arrived.
  EXPECT_EQ(Ask(module, "SET\nrate=20\nvoice=male1\nlanguage=de\nsynthesis_voice=NULL\n.\n",
                {"203 OK SETTINGS RECEIVED", "303 ERROR INVALID PARAMETER OR VALUE"}),
            (Lines{"203 OK RECEIVING SETTINGS", "203 OK SETTINGS RECEIVED"}));
  EXPECT_EQ(Ask(module, "SET\nrate=fast\n.\n", {"203 OK SETTINGS RECEIVED", "303 ERROR INVALID PARAMETER OR VALUE"}),
            (Lines{"203 OK RECEIVING SETTINGS", "303 ERROR INVALID PARAMETER OR VALUE"}));
  EXPECT_EQ(Ask(module, "HELLO\n", {"300 ERR UNKNOWN COMMAND"}), Lines{"300 ERR UNKNOWN COMMAND"});

  std::string debugFile = directory_ + "/debug.log";
  EXPECT_EQ(Ask(module, "DEBUG ON " + debugFile + "\n", {"200 OK DEBUGGING ON", "303 CANT OPEN CUSTOM DEBUG FILE"}),
            Lines{"200 OK DEBUGGING ON"});
  // Sent while debugging is on so that the log has a command to show. The three lines are two
  // voices and the ending.
  EXPECT_EQ(Ask(module, "LIST VOICES\n", {"200 OK VOICE LIST SENT"}).size(), 3u);
  EXPECT_EQ(Ask(module, "DEBUG OFF\n", {"200 OK DEBUGGING OFF"}), Lines{"200 OK DEBUGGING OFF"});
  // Read only after DEBUG OFF was answered, when the log is no longer being written.
  EXPECT_NE(ReadFile(debugFile).find("command: LIST VOICES\n"), std::string::npos) << ReadFile(debugFile);
  EXPECT_EQ(Ask(module, "DEBUG ON /nonexistent/dir/debug.log\n", {"303 CANT OPEN CUSTOM DEBUG FILE"}),
            Lines{"303 CANT OPEN CUSTOM DEBUG FILE"});

  EXPECT_EQ(Ask(module, "QUIT\n", {"210 OK QUIT"}), Lines{"210 OK QUIT"});
  EXPECT_EQ(module.ExitStatus(), 0);
}

// The marks between the audio blocks at the places of their bookmarks;
// rate, volume, pitch and language as the settings ask.
TEST_F(Protocol, SpeaksWithAudioBlocksAndIndexMarksInOrder) {
  ModuleProcess module(kModule, config_);
  Initialise(module);
  // The scales differ from the engine's: rate 50 becomes 5 and pitch -30 becomes -3, a tenth each.
  // Volume 100 stays 100, while -100 further down becomes 0. The language de-AT becomes 3079,
  // which is hexadecimal C07.
  ASSERT_EQ(Ask(module, "SET\nrate=50\npitch=-30\nvolume=100\nlanguage=de-AT\nvoice=male1\n.\n",
                {"203 OK SETTINGS RECEIVED", "303 ERROR INVALID PARAMETER OR VALUE"}),
            (Lines{"203 OK RECEIVING SETTINGS", "203 OK SETTINGS RECEIVED"}));
  std::vector<ModuleItem> items =
      Speak(module, "SPEAK", "<speak>ab<mark name=\"m1\"/>c\n..d<break time=\"10ms\"/><mark name=\"m2\"/></speak>");
  // No male voice: the first one. The dot line came unstuffed ("c\n.d").
  EXPECT_EQ(ItemTexts(items), (Lines{"200 OK SPEAKING", "701 BEGIN", "mark voice:Sonvel Anna",
                                     "mark settings:rate=5 volume=100 pitch=-3 language=3079", "audio 4", "mark m1",
                                     "audio 8", "audio 220", "mark m2", "702 END"}));
  // Guards the indexing below, which would otherwise run past the end of a shorter list.
  ASSERT_EQ(items.size(), 10u);
  EXPECT_EQ(items[4].samples, (std::vector<int16_t>{'a', 'a', 'b', 'b'}));
  // The line break arrives at the engine as a blank, and the doubled dot as one dot. That leaves
  // four characters, "c", blank, "." and "d", and so eight samples.
  EXPECT_EQ(items[6].samples, (std::vector<int16_t>{'c', 'c', ' ', ' ', '.', '.', 'd', 'd'}));
  // The break of 10 ms is 220.5 samples at 22050 per second, cut to 220, and comes as a block of
  // its own.
  EXPECT_EQ(items[7].samples, std::vector<int16_t>(220, 0));

  // Settings last from message to message: this SET names only voice and volume, and the next
  // settings mark still shows rate 5, pitch -3 and language 3079. The named voice wins over the
  // earlier voice=male1.
  ASSERT_EQ(Ask(module, "SET\nsynthesis_voice=Sonvel Bernd\nvolume=-100\n.\n", {"203 OK SETTINGS RECEIVED"}).size(), 2u);
  EXPECT_EQ(ItemTexts(Speak(module, "SPEAK", "<speak>x</speak>")),
            (Lines{"200 OK SPEAKING", "701 BEGIN", "mark voice:Sonvel Bernd",
                   "mark settings:rate=5 volume=0 pitch=-3 language=3079", "audio 2", "702 END"}));
  EXPECT_EQ(Ask(module, "QUIT\n", {"210 OK QUIT"}), Lines{"210 OK QUIT"});
}

// The three short commands share the message form of SPEAK but differ in their data. No SET is
// sent, so the marks show the values the module starts with: rate 0, volume 50, pitch 0, language
// 1031.
TEST_F(Protocol, CharactersKeysAndSoundIcons) {
  ModuleProcess module(kModule, config_);
  Initialise(module);
  struct Case {
    const char* command;
    const char* data;
    Lines items;
  };
  // The sample counts tell how the data was read. The character ü is two bytes in UTF-8 but counts
  // once, giving 2 samples; "ctrl a" has six characters with its blank, giving 12.
  const Case cases[] = {
      {"CHAR", "\xC3\xBC", {"audio 2"}},  // ü, spelled
      {"KEY", "ctrl_a", {"audio 12"}},    // "ctrl a"
      {"SOUND_ICON", "message", {}},
  };
  for (const Case& c : cases) {
    Lines items = ItemTexts(Speak(module, c.command, c.data));
    Lines expected = {"200 OK SPEAKING", "701 BEGIN"};
    // A sound icon is passed back by name for the server to play. The engine is not used, so there
    // are no voice or settings marks and no audio.
    if (std::string(c.command) == "SOUND_ICON") {
      expected.insert(expected.end(), {"706-message", "706 ICON"});
    } else {
      expected.insert(expected.end(), {"mark voice:Sonvel Anna", "mark settings:rate=0 volume=50 pitch=0 language=1031"});
    }
    expected.insert(expected.end(), c.items.begin(), c.items.end());
    expected.push_back("702 END");
    EXPECT_EQ(items, expected) << c.command;
  }
  // CHAR takes a single line. The command itself is accepted, and the refusal comes only once the
  // second line and the closing dot have been sent.
  EXPECT_EQ(Ask(module, "CHAR\n", {"202 OK RECEIVING MESSAGE"}), Lines{"202 OK RECEIVING MESSAGE"});
  EXPECT_EQ(Ask(module, "a\nb\n.\n", {"305 DATA MORE THAN ONE LINE"}), Lines{"305 DATA MORE THAN ONE LINE"});
}

// A long message is cut off by STOP, and a PAUSE without a mark of the
// server's own to wait for stops at once; meanwhile another message is
// refused.
TEST_F(Protocol, StopAndPauseEndALongMessage) {
  ModuleProcess module(kModule, config_);
  Initialise(module);
  struct Case {
    const char* command;
    const char* ending;
  };
  // Both rounds use the same process, so the PAUSE round also shows that a message can be started
  // after a STOP.
  for (const Case& c : {Case{"STOP", "703 STOP"}, Case{"PAUSE", "704 PAUSE"}}) {
    EXPECT_EQ(Ask(module, "SPEAK\n", {"202 OK RECEIVING MESSAGE"}), Lines{"202 OK RECEIVING MESSAGE"});
    // Waits for the first audio block, so that the message is certainly under way when the second
    // SPEAK and then the STOP or PAUSE arrive.
    Lines start = Ask(module, "long text\n.\n", {"705 AUDIO"});
    ASSERT_EQ(start.back(), "705 AUDIO") << c.command;
    Lines refused = Ask(module, "SPEAK\n", {"301 ERROR CANT SPEAK"});
    // Only the last line is compared, since audio of the running message may come before the
    // refusal.
    EXPECT_EQ(refused.back(), "301 ERROR CANT SPEAK") << c.command;
    Lines rest = Ask(module, std::string(c.command) + "\n", kSpeechEnds);
    EXPECT_EQ(rest.back(), c.ending) << c.command;
    size_t samples = 0;
    start.insert(start.end(), rest.begin(), rest.end());
    for (const ModuleItem& item : ModuleItems(start)) samples += item.samples.size();
    // The whole message would be ten seconds.
    EXPECT_GT(samples, 0u) << c.command;
    // Ten seconds at 22050 samples per second are 220500, so a smaller sum means the message was
    // cut short.
    EXPECT_LT(samples, 220500u) << c.command;
  }
  // Nothing is being spoken: STOP is not answered.
  module.Send("STOP\n");
  // The reply must be the QUIT line alone. An answer to the STOP before it would come first and
  // break the comparison.
  EXPECT_EQ(Ask(module, "QUIT\n", {"210 OK QUIT"}), Lines{"210 OK QUIT"});
  EXPECT_EQ(module.ExitStatus(), 0);
}

// The failed INIT must leave a module that still answers: it refuses SPEAK and ends normally when
// its input closes.
TEST_F(Protocol, WithoutAnEngineInitFailsAndNothingIsSpoken) {
  WriteFile(config_, "SonvelEngine \"/nonexistent/libSonvelSAPI.so\"\n");
  ModuleProcess module(kModule, config_);
  ASSERT_TRUE(module.Started());
  Lines reply = Ask(module, "INIT\n", {"299 OK LOADED SUCCESSFULLY", "399 ERR CANT INIT MODULE"});
  ASSERT_EQ(reply.size(), 2u);
  // Only the start is compared, because the rest is the reason for the failed load and may vary
  // between systems.
  EXPECT_TRUE(reply[0].starts_with("399-cannot load the engine: ")) << reply[0];
  EXPECT_EQ(reply[1], "399 ERR CANT INIT MODULE");
  EXPECT_EQ(Ask(module, "SPEAK\n", {"301 ERROR CANT SPEAK"}), Lines{"301 ERROR CANT SPEAK"});
  // The end of the input ends the module.
  module.CloseInput();
  EXPECT_EQ(module.ExitStatus(), 0);
}

#ifdef SONVEL_REAL_ENGINE
// With the engine itself: each mark comes after as much audio as its
// bookmark event's offset says, the same as sonvel say --ssml reports.
TEST_F(Protocol, TheEnginesMarksComeInOrderAtTheirAudioOffsets) {
  // Removes the fonts and registry entries that SetUp made for the fake engine, and the config
  // line naming it, so neither the tool nor the module works from them.
  std::filesystem::remove_all(fonts_);
  reg::DeleteTree(reg::Root::CurrentUser, "SOFTWARE\\Tervane");
  reg::DeleteTree(reg::Root::LocalMachine, "SOFTWARE\\Microsoft");
  WriteFile(config_, "# the engine built alongside\n");
  std::string ssml =
      "<speak>Guten <mark name=\"eins\"/>Tag. <break time=\"200ms\"/><mark name=\"zwei\"/>"
      "<say-as interpret-as=\"characters\">ABC</say-as><mark name=\"drei\"/></speak>";
  WriteFile(directory_ + "/text.ssml", ssml);
  std::string say = std::string(SONVEL_HOST) + " say --ssml -f " + directory_ + "/text.ssml -o " + directory_ +
                    "/out.wav --events " + directory_ + "/events.jsonl";
  ASSERT_EQ(std::system(say.c_str()), 0);
  // Bookmark lines: {"event":"SPEI_TTS_BOOKMARK","offset":N,...,"lParam":"name"}
  Lines expected = {"200 OK SPEAKING", "701 BEGIN"};
  std::string wav = ReadFile(directory_ + "/out.wav");
  ASSERT_GE(wav.size(), 44u);
  // Byte 32 of a WAV header is the low byte of the block size, the bytes in one sample frame.
  // Event offsets count bytes; with a frame of 2 bytes, offset 8820 is frame 4410.
  size_t frameBytes = static_cast<unsigned char>(wav[32]);
  for (const std::string& line : SplitLines(ReadFile(directory_ + "/events.jsonl"))) {
    if (line.find("SPEI_TTS_BOOKMARK") == std::string::npos) continue;
    // The 9 and the 10 below are the lengths of the searched keys with their quotes and colon, so
    // each position is where the value starts. The name runs to the end of the line less the
    // closing quote and brace, which requires lParam to be the last field.
    size_t offset = std::stoul(line.substr(line.find("\"offset\":") + 9));
    size_t name = line.find("\"lParam\":\"") + 10;
    expected.push_back("at " + std::to_string(offset / frameBytes) + " mark " +
                       line.substr(name, line.size() - name - 2));
  }
  expected.push_back("702 END");
  // Two opening lines, three bookmarks and the ending. This stops the test when the tool reported
  // fewer marks, which would make the comparison below say too little.
  ASSERT_EQ(expected.size(), 6u);

  ModuleProcess module(kModule, config_);
  ASSERT_TRUE(module.Started());
  // Only the ending is compared, as the voice count depends on what the real engine finds.
  ASSERT_EQ(Ask(module, "INIT\n", {"299 OK LOADED SUCCESSFULLY", "399 ERR CANT INIT MODULE"}).back(),
            "299 OK LOADED SUCCESSFULLY");
  ASSERT_EQ(Ask(module, "AUDIO\naudio_output_method=server\n.\n", {"203 OK AUDIO INITIALIZED"}).size(), 2u);
  ASSERT_EQ(Ask(module, "SPEAK\n", {"202 OK RECEIVING MESSAGE"}), Lines{"202 OK RECEIVING MESSAGE"});
  Lines spoken;
  size_t frames = 0;
  for (const ModuleItem& item : ModuleItems(Ask(module, ssml + "\n.\n", kSpeechEnds))) {
    // Added before the mark check, so a mark is given the number of all frames sent ahead of it.
    // Audio lines only move this count and are not compared themselves.
    frames += item.samples.size();
    if (item.text.starts_with("audio")) continue;
    spoken.push_back(item.text.starts_with("mark ") ? "at " + std::to_string(frames) + " " + item.text : item.text);
  }
  EXPECT_EQ(spoken, expected);
  EXPECT_EQ(Ask(module, "QUIT\n", {"210 OK QUIT"}), Lines{"210 OK QUIT"});
}
#endif

}  // namespace
}  // namespace sonvel::test
