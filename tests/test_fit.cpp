// Registry texts fitted into the catalogue's fields (tools/mkdb/fit).
//
// Suites:
//   FitName   - company names: abbreviations, then whole words left out
//   FitStreet - street lines: postal abbreviations, street endings, words
//   FitPlace  - city lines: the region before the postcode left out, the
//               postcode never cut
//   FitSplit  - a product name cut at a word, its rest kept
#include <gtest/gtest.h>

#include "tools/mkdb/fit.h"

namespace {

struct Case {
  const char *text;
  size_t width;
  const char *fitted;
  Fit_how how;
};

const char *how_name(Fit_how how) {
  switch (how) {
  case Fit_how::whole: return "whole";
  case Fit_how::abbreviated: return "abbreviated";
  case Fit_how::words_left_out: return "words left out";
  case Fit_how::cut: return "cut";
  }
  return "?";
}

template <class Fit> void expect_fits(const std::vector<Case> &cases, Fit fit) {
  for (const Case &c : cases) {
    Fitted f = fit(c.text, c.width);
    EXPECT_EQ(f.text, c.fitted) << c.text;
    EXPECT_STREQ(how_name(f.how), how_name(c.how)) << c.text;
    EXPECT_LE(f.text.size(), c.width) << c.text;
  }
}

} // namespace

TEST(FitName, AbbreviatedInTheTablesOrderThenCutAtAWord) {
  expect_fits(
      {
          {"Intel Corporation", 50, "Intel Corporation", Fit_how::whole},
          // only as many abbreviations as it takes, the legal forms first
          {"Beijing Guang Runtong Technology Development Company Limited", 50,
           "Beijing Guang Runtong Tech. Development Co. Ltd", Fit_how::abbreviated},
          // each word keeps its letter case
          {"GUANGDONG REAL-DESIGN INTELLIGENT TECHNOLOGY CO.,LTD", 50,
           "GUANGDONG REAL-DESIGN INTELLIGENT TECH. CO.,LTD", Fit_how::abbreviated},
          {"Foo Incorporated. Bar Incorporated", 30, "Foo Inc. Bar Inc.", Fit_how::abbreviated},
          // whole words left out, nothing dangling at the end
          {"Greater Tallow Bay Regional Transit Authority Signalling and Telemetry Division", 50,
           "Greater Tallow Bay Regional Transit Authority", Fit_how::words_left_out},
          {"Kita Kirmizi Takim Bilgi Guvenligi Danismanlik ve of Egitim", 40,
           "Kita Kirmizi Takim Bilgi Guvenligi", Fit_how::words_left_out},
          {"Shenzhen Strong Rising Audio Trading (Dongguan Subsidiary)", 45,
           "Shenzhen Strong Rising Audio Trading", Fit_how::words_left_out},
          {"Cable, Connector, and Harness Makers", 20, "Cable, Connector", Fit_how::words_left_out},
          // a name may end in a word that, in a street, names a number
          {"Orchard Lane Music Box Restoration and Repair Workshop", 30, "Orchard Lane Music Box",
           Fit_how::words_left_out},
          // one word longer than the field: the only cut
          {"Supercalifragilisticexpialidocious", 20, "Supercalifragilistic", Fit_how::cut},
      },
      fit_name);
}

TEST(FitStreet, PostalAbbreviationsThenWords) {
  expect_fits(
      {
          {"1 Infinite Loop", 30, "1 Infinite Loop", Fit_how::whole},
          {"1200 Marrow Creek Boulevard North", 30, "1200 Marrow Creek Blvd North",
           Fit_how::abbreviated},
          // the compass words go last, and only in a street
          {"11000 North Mopac Expressway Suite 300", 30, "11000 North Mopac Expy Ste 300",
           Fit_how::abbreviated},
          {"11000 North Mopac Expressway Suite 300", 28, "11000 N Mopac Expy Ste 300",
           Fit_how::abbreviated},
          // a house number after a long street name stays whole
          {"Joseph-von-Fraunhofer-Stra\341e 13a", 30, "Joseph-von-Fraunhofer-str. 13a",
           Fit_how::abbreviated},
          {"Hauptstrasse 140", 13, "Hauptstr. 140", Fit_how::abbreviated},
          {"Strasse 9", 6, "Str. 9", Fit_how::abbreviated},
          {"Schoebroekstraat, 62", 18, "Schoebroekstr., 62", Fit_how::abbreviated},
          {"100 High Tower Blvd., Suite 301", 30, "100 High Tower Blvd., Ste 301",
           Fit_how::abbreviated},
          // a comma without a blank is a place to cut too
          {"19CDE, Block A,JinFengBuilding,shangbu South Road", 30, "19CDE, Block A",
           Fit_how::words_left_out},
          {"2nd Floor, Block N, Safal Mondeal Retail Park, S.G Highway, Bodakdev", 30,
           "2nd Fl, Block N, Safal Mondeal", Fit_how::words_left_out},
          // no word is left waiting for the number that was left out
          {"2F,Building D,Zhongxing Science Park,  No 3,Ganli 2nd Road,Gankeng Community", 30,
           "2F,Bldg D,Zhongxing Sci Pk", Fit_how::words_left_out},
          {"Harbour View Commercial Centre, Suite 1200", 36, "Harbour View Commercial Ctr",
           Fit_how::words_left_out},
      },
      fit_street);
  // one word longer than the line is cut, before a number if it can be
  Fitted f = fit_street("shenzhenshifutianquzhongkanglu136haoxinyi", 32);
  EXPECT_EQ(f.text, "shenzhenshifutianquzhongkanglu");
  EXPECT_EQ(f.how, Fit_how::cut);
  EXPECT_FALSE(f.cut_in_number);
  f = fit_street("12345678901234567890123456789012345", 30);
  EXPECT_EQ(f.how, Fit_how::cut);
  EXPECT_TRUE(f.cut_in_number) << "a number longer than the line is the one cut";
  // a bracket opened inside the first word does not leave it empty
  f = fit_street("#365(Techno-park, 301 dong, 901 ho,) Samjung-dong", 30);
  EXPECT_EQ(f.text, "#365(Techno-park, 301 dong");
  EXPECT_EQ(f.how, Fit_how::words_left_out);
}

TEST(FitPlace, TheRegionGoesBeforeThePostcodeIsCut) {
  struct Place {
    std::vector<std::string> parts;
    const char *fitted;
    Fit_how how;
  };
  const Place cases[] = {
      {{"Tallow Bay", "CA", "95001"}, "Tallow Bay CA 95001", Fit_how::whole},
      // the region as a whole, so no half of it is left
      {{"Zhong shan City", "Guang dong Province", "528458"},
       "Zhong shan City 528458",
       Fit_how::words_left_out},
      {{"Kessington Upon Wyre", "Lancashire", "PR3 6TX"},
       "Kessington Upon Wyre PR3 6TX",
       Fit_how::words_left_out},
      {{"Sao Jose dos Campos", "Sao Paulo", "12247-016"},
       "Sao Jose dos Campos 12247-016",
       Fit_how::words_left_out},
      // abbreviations first: the region may stay
      {{"Chao Yang District", "Beijing", "100027"},
       "Chao Yang Dist Beijing 100027",
       Fit_how::abbreviated},
      // no compass abbreviation inside a place's name
      {{"Hurstville", "New South Wales", "2220"}, "Hurstville 2220", Fit_how::words_left_out},
      // then the city's own words from its end, never a dangling comma
      {{"Hakuro, Dongan-Gu, Anyang-Si", "Kyunggi-Do", "431-060"},
       "Hakuro, Dongan-Gu 431-060",
       Fit_how::words_left_out},
      // one part: the words just before the postcode
      {{"Amparo Distrito Industrial Norte Sao Paulo 13940-000"},
       "Amparo Distrito Ind 13940-000",
       Fit_how::words_left_out},
      // a postcode longer than the whole line is cut, and that is told
      {{"Town", "123456789012345678901234567890123"},
       "123456789012345678901234567890",
       Fit_how::cut},
      // no postcode: the first words
      {{"Kowloon Bay Kowloon", "Hong Kong Special Administrative Region"},
       "Kowloon Bay Kowloon Hong Kong",
       Fit_how::words_left_out},
  };
  for (const Place &c : cases) {
    Fitted f = fit_place(c.parts, 30);
    EXPECT_EQ(f.text, c.fitted) << c.parts[0];
    EXPECT_STREQ(how_name(f.how), how_name(c.how)) << c.parts[0];
  }
  EXPECT_TRUE(fit_place({"Town", "123456789012345678901234567890123"}, 30).cut_in_number);
}

TEST(FitSplit, AtTheLastBlankThatFits) {
  struct Split_case {
    const char *text;
    size_t width;
    const char *head, *rest;
  };
  const Split_case cases[] = {
      {"Unifying Receiver", 45, "Unifying Receiver", ""},
      {"Q-Link Serial Console Cable with Extended Reach Connectors and Strain Relief", 45,
       "Q-Link Serial Console Cable with Extended", "Reach Connectors and Strain Relief"},
      {"abc def", 3, "abc", "def"},
      {"abcdefgh ij", 5, "abcde", "fgh ij"}, // a first word too long is cut
  };
  for (const Split_case &c : cases) {
    Split s = fit_split(c.text, c.width);
    EXPECT_EQ(s.head, c.head) << c.text;
    EXPECT_EQ(s.rest, c.rest) << c.text;
  }
}
