// Search conditions and the search runner on the simulated PC.
//
// Suites:
//   SearchConditionMatch - the matching rule and the And/Or evaluation as a
//                          table
//   SearchConditionAsk   - asking criteria with scripted keys: OR chains,
//                          And/Or, Esc
//   SearchRun            - nothing found, choosing, look-ahead growth and
//                          shrink, the cap
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/dialog/search.h"
#include "lib/keycode.h"
#include "lib/pick.h"
#include "lib/scar.h"
#include "tests/dialog_screen.h"

namespace {

// Queues `text` as key codes, then Enter, for the prompts to read later. Each code has 1Eh in its
// high byte and the character in the low one, so "i" (69h) becomes 1E69h; the low byte alone tells
// the characters apart. The cast to uint8_t keeps a negative char from spreading its sign into the
// high byte.
void type(const std::string &text) {
  for (char c : text)
    simpc_keys_push(static_cast<uint16_t>(0x1E00 | static_cast<uint8_t>(c)));
  simpc_keys_push(KEY_ENTER);
}

class SearchConditionMatch : public Dialog_screen {
protected:
  void SetUp() override { start(); }
  // Fills the four fields that the conditions look at; snprintf cuts a text too long for its field
  // and still ends it with a zero.
  void fill(const char *name, const char *kind, const char *phone, const char *bbs) {
    snprintf(record.name, sizeof record.name, "%s", name);
    snprintf(record.company_type, sizeof record.company_type, "%s", kind);
    snprintf(record.phone_800, sizeof record.phone_800, "%s", phone);
    snprintf(record.phone_bbs, sizeof record.phone_bbs, "%s", bbs);
  }
  // Reports of the evaluation, as the message window would show them.
  static std::vector<std::string> &reports() {
    // Static because the hook that fills the list is a plain function pointer and can hold no
    // state of its own. It outlives a test, so evaluate() empties it before each run.
    static std::vector<std::string> list;
    return list;
  }
  // Evaluates the list with Error::window pointed at reports(), then puts the earlier hook back so
  // that later messages reach the screen again. The result is 1 or 0 for a list that can be
  // evaluated and -1 for one that cannot.
  static int16_t evaluate(Search_conditions &list) {
    reports().clear();
    void (*shown)(const char *) = Error::window;
    Error::window = [](const char *report) { reports().push_back(report); };
    int16_t result = list.hold({});
    Error::window = shown;
    return result;
  }

  // A record buffer as the searching screens keep one.
  Manuf_record record{};
};

// ------------------------------------------------------ SearchConditionMatch

TEST_F(SearchConditionMatch, EvaluationTable) {
  struct Test_condition {
    int field; // 0 name, 1 type, 2 phone, 3 bbs
    // Given in upper case: the evaluation raises the record's text to upper case but the table
    // adds these values directly, without a prompt to convert them.
    const char *value;
    // Joins this condition to the next one by OR; false ends the group, and the groups are joined
    // by AND. In "AND of OR groups" QUILL fails but HERON holds, then 0100 is found in the phone,
    // so both groups hold and the result is 1.
    bool or_next;
  };
  struct Case {
    const char *name;
    std::vector<Test_condition> conditions;
    int16_t expected;
    // The one report expected, or nullptr where the evaluation must stay silent.
    const char *warning;
  } cases[] = {
      {"single", {{0, "HERON", 0}}, 1, nullptr},
      {"single, lower-case record", {{0, "BLUE", 0}}, 1, nullptr},
      {"single, no match", {{0, "QUILL", 0}}, 0, nullptr},
      {"OR group, second holds", {{0, "QUILL", 1}, {0, "LABS", 0}}, 1, nullptr},
      {"OR group, none holds", {{0, "QUILL", 1}, {1, "MA", 0}}, 0, nullptr},
      {"AND of groups, both hold", {{0, "HERON", 0}, {1, "SD", 0}}, 1, nullptr},
      {"AND of groups, one fails", {{0, "HERON", 0}, {1, "SV", 0}}, 0, nullptr},
      {"AND of OR groups",
       {{0, "QUILL", 1}, {0, "HERON", 0}, {2, "0100", 1}, {3, "0199", 0}},
       1,
       nullptr},
      {"in BBS but not in PHONE", {{2, "555-0199", 1}, {3, "555-0199", 0}}, 1, nullptr},
      {"PHONE alone", {{2, "555-0199", 0}}, 0, nullptr},
      {"OR left open", {{0, "HERON", 1}}, -1, "Warning: search_func: OR condition missing"},
      {"empty list", {}, -1, "Warning: search_func: Invalid first search criteria"},
  };
  for (const Case &c : cases) {
    // Filled again for each case because evaluating changes the record: the fields looked at are
    // left in upper case.
    fill("Blue heron Labs", "sd", "(555) 555-0100", "(555) 555-0199");
    // The order must match the numbers in Test_condition::field. The pointers must lie inside
    // `record`, since a condition keeps its field as an offset from the start of the record.
    char *fields[] = {record.name, record.company_type, record.phone_800, record.phone_bbs};
    Search_conditions list(record);
    for (const Test_condition &t : c.conditions)
      list.add(fields[t.field], t.value, t.or_next);
    EXPECT_EQ(evaluate(list), c.expected) << c.name;
    if (c.warning != nullptr) {
      // Fatal on a mismatch, so that reports()[0] is not read from an empty list.
      ASSERT_EQ(reports().size(), 1u) << c.name;
      EXPECT_EQ(reports()[0], c.warning) << c.name;
    } else {
      EXPECT_TRUE(reports().empty()) << c.name;
    }
  }
}

// The first condition fails and is joined by AND, so the result is settled at once. The upper-case
// BBS text afterwards shows that the second condition was looked at too: code that reads the
// record after a search may find these fields converted, and stopping early would leave some as
// they were.
TEST_F(SearchConditionMatch, EveryConditionIsEvaluated) {
  fill("quillfeather", "sd", "(555) 555-0100", "bbs line");
  Search_conditions list(record);
  list.add(record.name, "NOTHERE", false); // fails first
  list.add(record.phone_bbs, "LINE", false);
  EXPECT_EQ(list.hold({}), 0);
  EXPECT_STREQ(record.phone_bbs, "BBS LINE"); // looked at although the result was known
  EXPECT_STREQ(record.name, "QUILLFEATHER");
}

// -------------------------------------------------------- SearchConditionAsk

class SearchConditionAsk : public SearchConditionMatch {
protected:
  // The base class starts the screen first, then the window is added and shown on it. The
  // assertions are fatal, and a fatal failure here makes GoogleTest skip the test body, which
  // would otherwise use a null pane.
  void SetUp() override {
    SearchConditionMatch::SetUp();
    window = wind_add(wind_list, &pane, nullptr, 17, 74, color.form_fg, color.form_bg,
                      WIND_BORDER_2 | WIND_FRAME_1);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(wind_show(window, nullptr, 2, 1, 0,
                        WIND_ROW_ABSOLUTE | WIND_COLUMN_ABSOLUTE | WIND_LEVEL_TOP),
              0);
  }
  // Turns the list into pairs such as {"name=IBM", 1}, the number being the OR flag, so that a
  // whole chain compares in one step. The field is found by address, not by its text; an offset
  // that matches none of the first three is reported as "bbs".
  std::vector<std::pair<std::string, int>> chain(Search_conditions &list) {
    std::vector<std::pair<std::string, int>> out;
    for (const Search_condition &c : list.all()) {
      const char *field = reinterpret_cast<const char *>(&record) + c.offset;
      std::string which = field == record.name           ? "name"
                          : field == record.company_type ? "type"
                          : field == record.phone_800    ? "phone"
                                                         : "bbs";
      out.push_back({which + "=" + c.value, c.or_next ? 1 : 0});
    }
    return out;
  }
  Window *window = nullptr;
  Pane *pane = nullptr;
};

// The keys are queued before the call because ask_for_data reads them while it runs. The label
// takes row 0, "ibm" row 1 and "apple" row 2, so `row` comes back as 3, the next free one. The
// pane keeps the text as typed while the list holds it in upper case.
TEST_F(SearchConditionAsk, TwoCriteriaJoinedByOr) {
  Search_conditions list(record);
  int16_t row = 0;
  type("ibm");
  type("o");
  type("apple");
  Condition::ask_for_data(pane, list, "NAME", row, record.name, nullptr, nullptr, nullptr);
  EXPECT_EQ(row, 3);
  std::vector<std::pair<std::string, int>> expected = {{"name=IBM", 1}, {"name=APPLE", 0}};
  EXPECT_EQ(chain(list), expected);
  EXPECT_EQ(pane_text(pane, 0, 5, 4), "NAME");
  EXPECT_EQ(pane_text(pane, 1, 9, 3), "ibm"); // as typed
  EXPECT_EQ(pane_text(pane, 1, 45, 7), "Or     ");
  EXPECT_EQ(pane_text(pane, 2, 9, 5), "apple");
  unsigned r = pane_screen_row(pane) + 1, col = pane_screen_column(pane) + 9;
  EXPECT_EQ(attribute(r, col), attr(color.value_fg, color.value_bg));
  // Nothing left over: the prompt ended by itself after the second text, without asking for
  // another key.
  EXPECT_EQ(simpc_keys_left(), 0u);
}

// One text is tried against several fields: Miami gives phone OR bbs OR type, and the And/Or
// answer goes to the last of them, here And, so its flag is 0. The null third field is skipped and
// the fourth still used. The label is on row 4 and the texts on 5 and 6, which leaves `row` at 7.
TEST_F(SearchConditionAsk, FieldsOfOneCriterionFormAnOrChain) {
  Search_conditions list(record);
  int16_t row = 4;
  type("Miami");
  simpc_keys_push(0x1E78); // x: asked again
  simpc_keys_push(KEY_ENTER);
  type("a");
  type("FL");
  Condition::ask_for_data(pane, list, "PHONES", row, record.phone_800, record.phone_bbs, nullptr,
                          record.company_type);
  EXPECT_EQ(row, 7);
  std::vector<std::pair<std::string, int>> expected = {{"phone=MIAMI", 1}, {"bbs=MIAMI", 1},
                                                       {"type=MIAMI", 0},  {"phone=FL", 1},
                                                       {"bbs=FL", 1},      {"type=FL", 0}};
  EXPECT_EQ(chain(list), expected);
  EXPECT_EQ(pane_text(pane, 5, 45, 7), "And    ");
}

// Esc at And/Or ends the asking but keeps what was entered, and the And/Or field is blanked. In
// the second prompt Esc comes after Or, where a further text is due; the flag is taken back to 0,
// because a list ending in an open OR evaluates to -1.
TEST_F(SearchConditionAsk, EscapeAtAndOrKeepsTheFirstCriterion) {
  Search_conditions list(record);
  int16_t row = 0;
  type("soft");
  simpc_keys_push(KEY_ESC);
  Condition::ask_for_data(pane, list, "NAME", row, record.name, nullptr, nullptr, nullptr);
  EXPECT_EQ(row, 2);
  std::vector<std::pair<std::string, int>> expected = {{"name=SOFT", 0}};
  EXPECT_EQ(chain(list), expected);
  EXPECT_EQ(pane_text(pane, 1, 45, 7), "       ");
  // the next prompt starts on the following row and is AND-ed
  type("sd");
  type("o");
  simpc_keys_push(KEY_ESC);
  Condition::ask_for_data(pane, list, "TYPE", row, record.company_type, nullptr, nullptr, nullptr);
  EXPECT_EQ(row, 4);
  expected.push_back({"type=SD", 0}); // the open Or is closed when nothing follows
  EXPECT_EQ(chain(list), expected);
  EXPECT_EQ(pane_text(pane, 2, 5, 4), "TYPE");
}

// An entry of blanks counts as no text. The label has used row 0, so `row` moves to 1, but no
// condition is added.
TEST_F(SearchConditionAsk, NoTextAppendsNothing) {
  Search_conditions list(record);
  int16_t row = 0;
  simpc_keys_push({KEY_SPACE, KEY_ENTER});
  Condition::ask_for_data(pane, list, "NAME", row, record.name, nullptr, nullptr, nullptr);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(list.count(), 0u);
}

// ----------------------------------------------------------------- SearchRun

std::vector<int32_t> matches; // record numbers the fake search finds, in order
size_t next_match = 0;
int calls = 0;

// Stands in for a catalogue search: search_first starts again at the first match, another
// direction gives the next one, and -1 means no more, however often it is asked. `calls` lets a
// test prove that nothing was searched again.
int32_t fake_search(void *, Directions direction) {
  calls++;
  if (direction == search_first)
    next_match = 0;
  return next_match < matches.size() ? matches[next_match++] : -1;
}

// The text lives in one static buffer that the next call overwrites, so a line must be used before
// another is asked for.
const char *fake_item(void *results, int index) {
  static char text[32];
  snprintf(text, sizeof text, "Record %d", static_cast<int32_t *>(results)[index]);
  return text;
}

class SearchRun : public SearchConditionMatch {
protected:
  // The matches are globals shared by the tests, so each test sets them before it makes its
  // Search. Numbers start at 1000 so that a list index returned in place of a record number would
  // show.
  void found_records(int count) {
    matches.clear();
    for (int i = 0; i < count; i++)
      matches.push_back(1000 + i);
    next_match = 0;
    calls = 0;
  }
};

TEST_F(SearchRun, NothingFoundSaysSo) {
  found_records(0);
  Search search(" Manufacturers Search Screen ", fake_search, fake_item);
  ASSERT_EQ(error.status, 0);
  std::string said;
  // Closes the message; it must be queued first, because loop() does not return until the message
  // has been answered.
  simpc_keys_push(KEY_SPACE);
  {
    Key_spy spy([&] { said = pane_text(top_pane(), 0, 0, top_pane()->width); });
    EXPECT_EQ(search.loop(), -1);
  }
  EXPECT_NE(said.find("No items found with this criteria"), std::string::npos);
  EXPECT_EQ(help_bar_depth(), 0);
}

TEST_F(SearchRun, FewResultsShrinkTheListAndDropTheScrollBar) {
  found_records(5);
  Search search(" Products Search Screen ", fake_search, fake_item);
  ASSERT_NE(search.pane->vertical_bar, nullptr);
  // A provisional length, set before anything has been searched; it is cut to the true count once
  // the search reaches its end.
  EXPECT_EQ(search.pick->count, 400);
  std::string first_line, help;
  // Two Downs from index 0 reach index 2, which is record 1002.
  simpc_keys_push({KEY_DOWN, KEY_DOWN, KEY_ENTER});
  int32_t chosen;
  {
    Key_spy spy([&] {
      first_line = pane_text(search.pane, 0, 0, 12);
      help = row_text(24);
    });
    chosen = search.loop();
  }
  EXPECT_EQ(chosen, 1002);
  EXPECT_EQ(search.found(), 5);
  EXPECT_EQ(search.finished, 1);
  EXPECT_EQ(search.pick->count, 5);
  EXPECT_EQ(search.pane->vertical_bar, nullptr);
  EXPECT_EQ(first_line, " Record 1000");
  EXPECT_NE(
      help.find("Use \x18 \x19 Home End PgUp PgDn to move   \x11\xC4\xD9 to select   ESC Quit"),
      std::string::npos);
  // looped again: results and position stay, nothing is searched again
  int before = calls;
  simpc_keys_push({KEY_ENTER});
  EXPECT_EQ(search.loop(), 1002);
  EXPECT_EQ(calls, before);
  simpc_keys_push({KEY_ESC});
  EXPECT_EQ(search.loop(), -1);
}

TEST_F(SearchRun, DownOnTheLastLineFetchesOneMore) {
  found_records(30);
  Search search(" Products Search Screen ", fake_search, fake_item);
  // 19 Downs from index 0 reach index 19, record 1019, the last of the 20 found so far. The next
  // Down has to search for one more.
  for (int i = 0; i < 19; i++)
    simpc_keys_push(KEY_DOWN);
  simpc_keys_push(KEY_ENTER);
  EXPECT_EQ(search.loop(), 1019);
  EXPECT_EQ(search.found(), 20);          // 1, then as many as the pane has rows
  simpc_keys_push({KEY_DOWN, KEY_ENTER}); // Down from the last result found
  EXPECT_EQ(search.loop(), 1020);
  EXPECT_EQ(search.found(), 21);
  EXPECT_EQ(search.pick->count, 400);
  simpc_keys_push({KEY_END, KEY_ENTER}); // End does nothing
  EXPECT_EQ(search.loop(), 1020);
  // From index 20, nine Downs reach the last match at index 29. The search then reports its end,
  // the list shrinks from 400 lines to 30, and the remaining Downs leave the position at record
  // 1029.
  for (int i = 0; i < 14; i++)
    simpc_keys_push(KEY_DOWN);
  simpc_keys_push(KEY_ENTER);
  EXPECT_EQ(search.loop(), 1029);
  EXPECT_EQ(search.finished, 1);
  EXPECT_EQ(search.pick->count, 30);
  EXPECT_NE(search.pane->vertical_bar, nullptr); // 30 do not fit in 19 rows
}

TEST_F(SearchRun, ListGrowsPastItsFirstCountAndPastTenThousand) {
  found_records(12000);
  Search search(" Manufacturers Search Screen ", fake_search, fake_item);
  for (int i = 0; i < 30; i++)
    simpc_keys_push(KEY_PGDN);
  simpc_keys_push(KEY_ENTER);
  int32_t chosen = search.loop();
  EXPECT_GT(search.found(), 400);
  // While the end is not known the list keeps one line beyond the results, so that the user can
  // move down onto it and make the search go on.
  EXPECT_EQ(search.pick->count, search.found() + 1); // one line more than known
  EXPECT_EQ(chosen, 1000 + search.pick->current);
  search.look_ahead(12000);
  EXPECT_EQ(search.found(), 12000);
  EXPECT_EQ(search.finished, 1);
  EXPECT_EQ(search.capped, 0);
  EXPECT_EQ(search.pick->count, 12000);
  EXPECT_EQ(search.results[11999], 12999);
}

// Every match is listed, also far past what 16 bits count.
TEST_F(SearchRun, ListsEveryMatchPastThe16BitLimit) {
  const int32_t count = 40000;
  found_records(count);
  Search search(" Manufacturers Search Screen ", fake_search, fake_item);
  simpc_keys_push(KEY_ESC);
  search.loop();
  // Two steps are needed: 32767 is less than the 40000 matches, while twice that, 65534, is more,
  // so the second call runs into the end of the search.
  search.look_ahead(INT16_MAX);
  search.look_ahead(INT16_MAX);
  EXPECT_EQ(search.found(), count);
  EXPECT_EQ(search.finished, 1);
  EXPECT_EQ(search.capped, 0);
  EXPECT_EQ(search.pick->count, count);
  pick_goto(search.pick, count - 1, -1); // End does nothing in a result list
  simpc_keys_push(KEY_ENTER);
  EXPECT_EQ(search.loop(), 1000 + count - 1);
}

// More matches than the list may hold (the cap lowered to 25 of 60): the user
// is told once, while the search runs, and the 25 found so far are listed and
// can be chosen; nothing is searched past the cap.
TEST_F(SearchRun, MatchesPastTheCapAreToldOnceAndThoseFoundListed) {
  found_records(60);
  Search search(" Manufacturers Search Screen ", fake_search, fake_item);
  // Lowered before loop() starts, so the first screenful of 20 is still below the cap and no
  // message is due yet.
  search.most = 25;
  const std::string told = "More records match than one list can hold";
  int messages = 0;
  // Looks at the screen rows as keys are read, so a message waiting for its one key is counted
  // once, and a second message would raise the count.
  Key_spy spy([&] {
    for (unsigned row = 0; row < 25; row++)
      if (row_text(row).find(told) != std::string::npos)
        messages++;
  });
  simpc_keys_push(KEY_ESC);
  EXPECT_EQ(search.loop(), -1);
  EXPECT_EQ(search.found(), 20) << "the first screenful, below the cap";
  EXPECT_EQ(messages, 0);
  simpc_keys_push(KEY_SPACE); // closes the message
  // Asks for 100 more with 20 found, but stops at 25. Both flags are then set: `finished` because
  // no more will be searched, `capped` because matches were left out.
  search.look_ahead(100);
  EXPECT_EQ(messages, 1) << "told while the search met the cap";
  EXPECT_EQ(search.capped, 1);
  EXPECT_EQ(search.finished, 1);
  EXPECT_EQ(search.found(), 25);
  EXPECT_EQ(search.pick->count, 25) << "exactly those found are listed";
  EXPECT_EQ(search.results[24], 1024);
  int calls_at_cap = calls;
  search.look_ahead(100);
  EXPECT_EQ(calls, calls_at_cap) << "nothing searched past the cap";
  for (int i = 0; i < 30; i++)
    simpc_keys_push(KEY_DOWN); // Down past the last one fetches nothing more
  simpc_keys_push(KEY_ENTER);
  EXPECT_EQ(search.loop(), 1024);
  EXPECT_EQ(messages, 1) << "told once";
  EXPECT_EQ(search.found(), 25);
}

} // namespace
