// Company names as the importer compares them (tools/mkdb/names).
//
// Suites:
//   NamesKey       - which names are one maker and which stay apart, and
//                    the key itself
//   NamesCountries - the countries a name's legal forms tell
#include <gtest/gtest.h>

#include "tools/mkdb/names.h"

TEST(NamesKey, LegalFormsCaseAccentsAndPunctuationDoNotCount) {
  struct Case {
    const char *a, *b;
    bool same;
  };
  const Case cases[] = {
      {"Intel Corporation", "Intel Corp.", true},
      {"Intel Corporate", "INTEL CORP", true},
      {"Samsung Electronics Co.,Ltd", "Samsung Electronics Co., Ltd.", true},
      {"Hewlett-Packard Company", "Hewlett Packard", true},
      {"Siemens AG", "SIEMENS", true},
      {"Ab Initio Oy", "AB INITIO", true},
      {"Algodue Elettronica S.p.A.", "Algodue Elettronica", true},
      {"  Odd   spacing\tInc ", "odd spacing", true},
      {"\u0141\u00f3d\u017a Elektronika", "Lodz Elektronika", true},
      {"Fry's Electronics", "Frys Electronics", true},
      {"Intel Corporation", "Intel Mobile Communications", false},     // only a word shared
      {"Co Design Systems", "Design Systems", false},                  // not at the end
      {"Inc", "Ltd", false},                                           // never the whole name
      {"\u5317\u4eac\u6f84\u660e", "\u6df1\u5733\u661f\u6cb3", false}, // other scripts kept
      {"NVIDIA Corporation", "Authenex, Inc.", false},
      // bracketed notes and "(wrong ID)" leave the key
      {"Advanced Micro Devices, Inc. [AMD/ATI]", "ADVANCED MICRO DEVICES", true},
      {"Silicon Integrated Systems [SiS]", "Silicon Integrated Systems", true},
      {"Dell Inc. (wrong ID)", "Dell", true},
      {"Foxconn International, Inc. (Wrong ID)", "Foxconn International", true},
      // a dot after a word separates it from the next; initials join
      {"Hon Hai Precision IND.CO.,LTD", "Hon Hai Precision Ind. Co., Ltd.", true},
      {"Samsung Electronics Co.Ltd", "Samsung Electronics", true},
      {"U.S.Robotics", "U.S. Robotics", true},
      {"I.S.A. S.r.l.", "ISA", true},
      {"MI.TEL s.r.l.", "Mitel Corporation", false},
      // every kind of space and punctuation, and the combining accents
      {"Sichuan\u00a0AI-Link\u00a0Technology\u00a0Co.,\u00a0Ltd.", "Sichuan AI-Link Technology",
       true},
      {"Tohan\u3000Engineering\u3000Corporation", "Tohan Engineering", true},
      {"D-Link \uff08Shanghai\uff09Limited Corp.", "D-Link (Shanghai) Limited", true},
      {"Wa\u0308chter Messtechnik", "W\u00e4chter Messtechnik", true},
      {"TOTOLINK TECHNOLOGY INT\u2018L LIMITED", "Totolink Technology International", true},
      // words the lists spell in several ways
      {"Silicon Labs", "Silicon Laboratories", true},
      {"D-Link System Inc", "D-LINK SYSTEMS, INC.", true},
      {"Marvell Semiconductors", "MARVELL SEMICONDUCTOR, INC.", true},
      {"Johnson and Johnson", "Johnson & Johnson", true},
      // the legal forms of more countries, and of more words
      {"Truecom Telesoft Private Limited", "Truecom Telesoft", true},
      {"Aggressive Electronics Pvt. Ltd.", "Aggressive Electronics", true},
      {"Acme Pte. Ltd.", "ACME", true},
      {"Kenyir Networks Sdn. Bhd.", "Kenyir Networks", true},
      {"Soldig Industria e Comercio Ltda", "Soldig Industria e Comercio", true},
      {"Rozsnyo, s.r.o.", "Rozsnyo", true},
      {"Kalibra spol. s r.o.", "Kalibra", true},
      {"Lodz Elektronika Sp. z o.o.", "Lodz Elektronika", true},
      {"Magyar Telekom Kft.", "Magyar Telekom", true},
      {"Logic IO ApS", "Logic IO", true},
      {"Vestas Wind A/S", "Vestas Wind", true},
      {"SAP SE", "SAP", true},
      {"Telefonica Digital S.L.", "Telefonica Digital", true},
      {"christmann informationstechnik + medien GmbH & Co. KG",
       "christmann informationstechnik medien", true},
      {"Grupo Foo S.A. de C.V.", "Grupo Foo", true},
  };
  for (const Case &c : cases)
    EXPECT_EQ(names_key(c.a).key == names_key(c.b).key, c.same)
        << c.a << " / " << c.b << ": " << names_key(c.a).key << " / " << names_key(c.b).key;
}

TEST(NamesKey, TheKeyItself) {
  struct Case {
    const char *name, *key;
  };
  const Case cases[] = {
      {"Intel Corp.", "INTEL"},
      {"IND.CO.,LTD", "INDUSTRY"}, // the first word stays
      {"Algodue Elettronica S.p.A.", "ALGODUE ELETTRONICA"},
      {"Micro-Star INTL CO., LTD.", "MICRO STAR INTERNATIONAL"},
      {"Realtek Semiconductor Corp., CPP Div. (Avance Logic)",
       "REALTEK SEMICONDUCTOR CORP CPP DIV AVANCE LOGIC"},
      {"Planet Bingo\u00ae \u2014 3rd Rock Gaming\u00ae", "PLANET BINGO 3RD ROCK GAMING"},
      {"Notes [unclosed", "NOTES"},
      // a name of no letter or digit has no key, and merges nothing
      {"???", ""},
      {"[Maxxter]", ""},
      {"", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(names_key(c.name).key, c.key) << c.name;
}

TEST(NamesCountries, TheLegalFormsTellWhere) {
  struct Case {
    const char *name;
    std::vector<const char *> in, out;
  };
  const Case cases[] = {
      {"I.S.A. S.r.l.", {"IT", "RO"}, {"JP", "US", "DE"}},
      {"Apex NV", {"BE", "NL"}, {"US"}},
      {"Apex, Inc.", {"US"}, {"BE"}},
      {"FAST K.K.", {"JP"}, {"US"}},
      {"christmann medien GmbH & Co. KG", {"DE", "AT"}, {"CH", "US"}}, // both forms allow
      {"Foo Sp. z o.o.", {"PL"}, {"DE"}},
  };
  for (const Case &c : cases) {
    Countries where = names_key(c.name).countries;
    for (const char *code : c.in)
      EXPECT_TRUE((where & names_country(code)).any()) << c.name << " in " << code;
    for (const char *code : c.out)
      EXPECT_TRUE((where & names_country(code)).none()) << c.name << " not in " << code;
  }
  // the English forms and no form at all tell nothing
  for (const char *name : {"FAST Corporation", "NST Co., Ltd", "ISA", "Foo LLC", "Foo Limited"})
    EXPECT_TRUE(names_key(name).countries.none()) << name;
  EXPECT_TRUE(names_country("us").none());
  EXPECT_TRUE(names_country("USA").none());
  EXPECT_EQ(names_country("DE").count(), 1u);
}
