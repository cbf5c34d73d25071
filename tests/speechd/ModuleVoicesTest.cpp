/*
 * Checks which voice of a list answers a request by name, gender and age, and how such a list is
 * written as a reply.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/sd_sonvel/ModuleVoices.h"

namespace sonvel::module {
namespace {

// The order matters: the first voice is the answer when nothing in a request matches.
const std::vector<ModuleVoice> kVoices = {
    {"Sonvel Anna", "de", "Female", "Adult"},
    {"Sonvel Bernd", "de", "Male", "Senior"},
    {"Sonvel Kind", "de", "Female", "Child"},
    {"Sonvel Demo", "de", "", ""},
};

TEST(ModuleVoices, TheRequestChoosesTheVoice) {
  struct Case {
    VoiceRequest request;
    std::string voice;
  };
  // No voice is both male and a child, so that request shows the gender outranking the age.
  // VoiceTypeRequest turns names such as male2 into the same kind of request.
  const Case cases[] = {
      {{}, "Sonvel Anna"},
      {{"Sonvel Demo", "", ""}, "Sonvel Demo"},
      {{"sonvel bernd", "Female", ""}, "Sonvel Bernd"},  // the name first, in any case
      {{"Nobody", "", ""}, "Sonvel Anna"},
      {{"", "Male", ""}, "Sonvel Bernd"},
      {{"", "Female", "Child"}, "Sonvel Kind"},
      {{"", "Male", "Child"}, "Sonvel Bernd"},  // the gender before the age
      {{"", "", "Child"}, "Sonvel Kind"},
      {VoiceTypeRequest("male2"), "Sonvel Bernd"},
      {VoiceTypeRequest("female1"), "Sonvel Anna"},
      {VoiceTypeRequest("child_female"), "Sonvel Kind"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseVoice(c.request, kVoices), c.voice) << c.request.name << "/" << c.request.gender << "/"
                                                         << c.request.age;
  }
  // With no voices at all, even a request by name gives an empty result.
  EXPECT_EQ(ChooseVoice({"Sonvel Anna", "", ""}, {}), "");
}

TEST(ModuleVoices, ListReplyHasOneLinePerVoice) {
  // Tabs separate the fields, so one inside a name becomes a space. The gender does not appear in
  // the reply.
  EXPECT_EQ(VoiceListReply({{"Sonvel Anna", "de", "Female", ""}, {"Two\tWords", "de", "", ""}}),
            "200-Sonvel Anna\tde\tnone\n200-Two Words\tde\tnone\n200 OK VOICE LIST SENT\n");
  EXPECT_EQ(VoiceListReply({}), "200 OK VOICE LIST SENT\n");
}

}  // namespace
}  // namespace sonvel::module
