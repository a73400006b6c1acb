// Key sets on the simulated PC.
// Suites:
//   KeysWithWindows - the entry's table driving a real edit field, two-key
//                     sequences, the default objects of groups 2 and 3, added
//                     groups tried first, the history; saving (98-byte file,
//                     a failed save removes the file but never a device),
//                     loading empty, lying, truncated and unknown-group files;
//                     invalid records and arguments change nothing
//   KeysLife        - a key set on a plain list, without windows
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include "lib/edit.h"
#include "lib/keys.h"
#include "lib/pick.h"
#include "tests/pane_screen.h"

namespace {

// What a handler was called with.
struct Call {
  void *object;
  int command;
  int character;
};
std::vector<Call> calls;

int recorder(void *object, int command, int character) {
  calls.push_back({object, command, character});
  return 40 + command;
}

std::string temp_path(const char *name) {
  // The pid keeps runs of other builds at the same time apart.
  return std::string(::testing::TempDir()) + "zorvik_keys_" + std::to_string(getpid()) + "_" + name;
}

std::vector<uint8_t> file_bytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void file_write(const std::string &path, const std::vector<uint8_t> &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

int bindings_of(Keys *keys, int number) {
  for (auto *group = static_cast<Keys_group *>(list_head(keys->groups)); group != nullptr;
       group = static_cast<Keys_group *>(list_next(keys->groups)))
    if (group->number == number)
      return group->bindings->count;
  return -1;
}

class KeysWithWindows : public Pane_screen {
protected:
  Keys *keys = nullptr;

  void SetUp() override {
    Pane_screen::SetUp();
    window_open(1, 20);
    keys = keys_create(windows);
    ASSERT_NE(keys, nullptr);
    calls.clear();
  }
  void TearDown() override {
    if (keys != nullptr)
      keys_kill(keys);
    Pane_screen::TearDown();
  }
};

// KeysEvent

TEST_F(KeysWithWindows, EntryTableTypesCharactersAndIgnoresKeysWithout) {
  Edit *field = edit_create(pane, 10);
  ASSERT_NE(field, nullptr);
  ASSERT_EQ(keys_table_load(keys, edit_keys, EDIT_KEY_ROWS), 0);
  ASSERT_EQ(keys_object(keys, KEYS_GROUP_EDIT, field), 0);
  ASSERT_EQ(edit_open(field, 0, 0, ""), 0);

  EXPECT_EQ(keys_event(keys, 0x1E61), 0);  // the letter a
  EXPECT_EQ(keys_event(keys, KEY_F1), -1); // F1 has no character and no binding
  EXPECT_EQ(keys_event(keys, 0x3062), 0);  // b
  EXPECT_EQ(keys_event(keys, KEY_HOME), 0);
  EXPECT_EQ(keys_event(keys, KEY_DELETE), 0);
  EXPECT_EQ(field->cursor, 0);
  EXPECT_EQ(text(0, 0, 3), "b  ");

  char out[11];
  EXPECT_EQ(edit_close(field, out, sizeof out), 0);
  EXPECT_STREQ(out, "b");
  edit_kill(field);
}

TEST_F(KeysWithWindows, AnyCharacterPassesTheCharacterToTheHandler) {
  ASSERT_EQ(keys_group(keys, 9, recorder), 0);
  ASSERT_EQ(keys_object(keys, 9, this), 0);
  ASSERT_EQ(keys_code(keys, 9, 0, KEYS_ANY_CHARACTER, 0, 0, 0, 0), 0);
  EXPECT_EQ(keys_event(keys, 0x1E61), 40);
  EXPECT_EQ(keys_event(keys, KEY_F1), -1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].object, this);
  EXPECT_EQ(calls[0].command, 0);
  EXPECT_EQ(calls[0].character, 0x61);
}

TEST_F(KeysWithWindows, SequenceMatchesNewestKeyFirst) {
  ASSERT_EQ(keys_group(keys, 9, recorder), 0);
  ASSERT_EQ(keys_object(keys, 9, this), 0);
  ASSERT_EQ(keys_code(keys, 9, 5, KEY_LEFT, KEY_UP, 0, 0, 0), 0);
  struct Case {
    uint16_t first, second;
    int expected;
  };
  const Case cases[] = {
      {KEY_UP, KEY_LEFT, 45},   // Up, then Left: matches
      {KEY_LEFT, KEY_UP, -1},   // Left, then Up: does not
      {KEY_DOWN, KEY_LEFT, -1}, // another key before Left
  };
  for (const Case &c : cases) {
    keys_event(keys, c.first);
    EXPECT_EQ(keys_event(keys, c.second), c.expected) << std::hex << c.first << " " << c.second;
  }
  EXPECT_EQ(keys->history[0], KEY_LEFT);
  EXPECT_EQ(keys->history[1], KEY_DOWN);
}

TEST_F(KeysWithWindows, CodesAfterTheFirstZeroAreDropped) {
  ASSERT_EQ(keys_code(keys, KEYS_GROUP_EDIT, 3, KEY_LEFT, 0, KEY_UP, 0, 0), 0);
  auto *group = static_cast<Keys_group *>(list_tail(keys->groups));
  auto *binding = static_cast<Keys_binding *>(list_head(group->bindings));
  EXPECT_EQ(binding->length, 1);
  EXPECT_EQ(binding->keys[2], 0);
}

TEST_F(KeysWithWindows, PickGroupIsSkippedWithoutARegisteredPickList) {
  const Keys_row rows[] = {{KEYS_GROUP_PICK, PICK_DOWN, {KEY_DOWN}},
                           {KEYS_GROUP_PICK, PICK_UP, {KEY_UP}}};
  ASSERT_EQ(keys_table_load(keys, rows, 2), 0);
  EXPECT_EQ(keys_event(keys, KEY_DOWN), -1);

  List *items = list_create(nullptr, 0);
  for (const char *text : {"one", "two"})
    list_append(items, text, 4);
  Pick *pick = pick_create(items, 5, 2, 1, 0, 0, 0);
  ASSERT_EQ(pick_register(pick, pane), 0);
  EXPECT_EQ(keys_event(keys, KEY_DOWN), 0);
  EXPECT_EQ(pick->current, 1);
  pick_kill(pick);
  list_kill(items);
}

TEST_F(KeysWithWindows, AddedGroupIsTriedFirstWithItsOwnObject) {
  EXPECT_EQ(keys_code(keys, 7, 1, KEY_DOWN, 0, 0, 0, 0), -1); // no group 7 yet
  ASSERT_EQ(keys_group(keys, 7, recorder), 0);
  ASSERT_EQ(keys_code(keys, 7, 1, KEY_DOWN, 0, 0, 0, 0), 0);
  ASSERT_EQ(keys_group(keys, 8, recorder), 0);
  ASSERT_EQ(keys_object(keys, 8, &calls), 0);
  ASSERT_EQ(keys_code(keys, 8, 2, KEY_DOWN, 0, 0, 0, 0), 0);
  // Group 2 (the pane list) also binds Down: pane command 2, cursor down.
  ASSERT_EQ(keys_code(keys, KEYS_GROUP_PANE, 2, KEY_DOWN, 0, 0, 0, 0), 0);

  EXPECT_EQ(keys_event(keys, KEY_DOWN), 42); // group 8, added last, first
  ASSERT_EQ(keys_object(keys, 8, nullptr), 0);
  EXPECT_EQ(keys_event(keys, KEY_DOWN), -1); // group 7 has no object yet
  ASSERT_EQ(keys_object(keys, 7, this), 0);
  EXPECT_EQ(keys_event(keys, KEY_DOWN), 41);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].object, &calls);
  EXPECT_EQ(calls[1].object, this);
}

TEST_F(KeysWithWindows, PaneGroupActsOnTheCurrentWindowsPanes) {
  // A one-line pane: the cursor cannot move down (-1), but can move right.
  ASSERT_EQ(keys_code(keys, KEYS_GROUP_PANE, 2, KEY_DOWN, 0, 0, 0, 0), 0);
  ASSERT_EQ(keys_code(keys, KEYS_GROUP_PANE, 4, KEY_RIGHT, 0, 0, 0, 0), 0);
  EXPECT_EQ(keys_event(keys, KEY_RIGHT), 0);
  EXPECT_EQ(pane->cursor_column, 1);
  EXPECT_EQ(keys_event(keys, KEY_DOWN), -1);
}

TEST_F(KeysWithWindows, EmptyBindingMatchesEveryKey) {
  ASSERT_EQ(keys_group(keys, 9, recorder), 0);
  ASSERT_EQ(keys_object(keys, 9, this), 0);
  ASSERT_EQ(keys_code(keys, 9, 3, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(keys_event(keys, KEY_F1), 43);
  EXPECT_EQ(calls.at(0).character, 0);
}

// KeysFile

TEST_F(KeysWithWindows, SavingTheEntryTableWrites98Bytes) {
  ASSERT_EQ(keys_table_load(keys, edit_keys, EDIT_KEY_ROWS), 0);
  const std::string path = temp_path("entry.key");
  ASSERT_EQ(keys_file_save(keys, path.c_str()), 0);
  const std::vector<uint8_t> bytes = file_bytes(path);
  ASSERT_EQ(bytes.size(), 2u + 8u * KEYS_FILE_ROW);
  EXPECT_EQ(bytes[0], 8);
  EXPECT_EQ(bytes[1], 0);
  // First record: group 4, Home (1), key 4700h little-endian, then zeros.
  const std::vector<uint8_t> home = {4, 1, 0x00, 0x47, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 2, bytes.begin() + 14), home);
  // Last record: any character, command 0.
  EXPECT_EQ(bytes[2 + 7 * 12 + 2], 0xFF);
  EXPECT_EQ(bytes[2 + 7 * 12 + 3], 0xFF);

  Keys *copy = keys_create(windows);
  ASSERT_EQ(keys_file_load(copy, path.c_str()), 0);
  EXPECT_EQ(bindings_of(copy, KEYS_GROUP_EDIT), 8);
  keys_kill(copy);
  std::remove(path.c_str());
}

TEST_F(KeysWithWindows, SequencesSurviveASaveAndLoad) {
  ASSERT_EQ(keys_group(keys, 9, recorder), 0);
  ASSERT_EQ(keys_code(keys, 9, 6, KEY_LEFT, KEY_UP, KEY_HOME, 0, 0), 0);
  const std::string path = temp_path("sequence.key");
  ASSERT_EQ(keys_file_save(keys, path.c_str()), 0);
  Keys *copy = keys_create(windows);
  ASSERT_EQ(keys_group(copy, 9, recorder), 0);
  ASSERT_EQ(keys_object(copy, 9, this), 0);
  ASSERT_EQ(keys_file_load(copy, path.c_str()), 0);
  keys_event(copy, KEY_HOME);
  keys_event(copy, KEY_UP);
  EXPECT_EQ(keys_event(copy, KEY_LEFT), 46);
  keys_kill(copy);
  std::remove(path.c_str());
}

TEST_F(KeysWithWindows, LoadingDamagedFilesFailsKeepingWhatWasRead) {
  const std::vector<uint8_t> down = {3, 8, 0x00, 0x50, 0, 0, 0, 0, 0, 0, 0, 0};
  auto file_of = [&](std::vector<uint8_t> head, int records) {
    for (int i = 0; i < records; ++i)
      head.insert(head.end(), down.begin(), down.end());
    return head;
  };
  std::vector<uint8_t> truncated = file_of({2, 0}, 2);
  truncated.resize(2 + 12 + 5);
  std::vector<uint8_t> unknown_group = file_of({2, 0}, 2);
  unknown_group[2 + 12] = 6; // the second record names group 6
  struct Case {
    const char *name;
    std::vector<uint8_t> bytes;
    int result;
    int loaded;
  };
  const Case cases[] = {
      {"empty file", {}, -1, 0},
      {"half a count", {1}, -1, 0},
      {"zero records", {0, 0}, 0, 0},
      {"count 3, two records", file_of({3, 0}, 2), -1, 2},
      {"count 1, two records", file_of({1, 0}, 2), 0, 1},
      {"truncated record", truncated, -1, 1},
      {"unknown group", unknown_group, -1, 1},
      {"count 65535, one record", file_of({0xFF, 0xFF}, 1), -1, 1},
  };
  const std::string path = temp_path("damaged.key");
  for (const Case &c : cases) {
    file_write(path, c.bytes);
    Keys *loaded = keys_create(windows);
    EXPECT_EQ(keys_file_load(loaded, path.c_str()), c.result) << c.name;
    EXPECT_EQ(bindings_of(loaded, KEYS_GROUP_PICK), c.loaded) << c.name;
    keys_kill(loaded);
  }
  std::remove(path.c_str());
}

TEST_F(KeysWithWindows, RandomFilesLoadWhatTheyHoldAndNoMore) {
  std::mt19937 random(511);
  const std::string path = temp_path("random.key");
  for (int round = 0; round < 200; ++round) {
    std::vector<uint8_t> bytes(std::uniform_int_distribution<size_t>(0, 80)(random));
    for (uint8_t &byte : bytes)
      byte = static_cast<uint8_t>(random());
    // Most records name a real group, so that loading gets past the first.
    for (size_t at = 2; at < bytes.size(); at += KEYS_FILE_ROW)
      if (random() % 4 != 0)
        bytes[at] = static_cast<uint8_t>(1 + random() % 4);
    file_write(path, bytes);
    Keys *loaded = keys_create(windows);
    const int result = keys_file_load(loaded, path.c_str());
    int added = 0;
    for (int group = KEYS_GROUP_WINDOW; group <= KEYS_GROUP_EDIT; ++group)
      added += bindings_of(loaded, group);
    const size_t count = bytes.size() >= 2 ? bytes[0] | bytes[1] << 8 : 0;
    const size_t whole = bytes.size() >= 2 ? (bytes.size() - 2) / KEYS_FILE_ROW : 0;
    EXPECT_LE(static_cast<size_t>(added), std::min(count, whole)) << round;
    if (result == 0) {
      EXPECT_EQ(static_cast<size_t>(added), count) << round;
    }
    keys_kill(loaded);
  }
  std::remove(path.c_str());
}

TEST_F(KeysWithWindows, LoadingAppendsToExistingBindings) {
  ASSERT_EQ(keys_table_load(keys, edit_keys, 3), 0);
  const std::string path = temp_path("append.key");
  ASSERT_EQ(keys_file_save(keys, path.c_str()), 0);
  ASSERT_EQ(keys_file_load(keys, path.c_str()), 0);
  EXPECT_EQ(bindings_of(keys, KEYS_GROUP_EDIT), 6);
  std::remove(path.c_str());
}

// Files may grow to `bytes` while alive; a write past that fails (EFBIG)
// instead of raising SIGXFSZ.
class File_size_limit {
public:
  explicit File_size_limit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~File_size_limit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, old_handler_);
  }

private:
  rlimit saved_{};
  void (*old_handler_)(int);
};

TEST_F(KeysWithWindows, FailedSaveLeavesNoFile) {
  ASSERT_EQ(keys_table_load(keys, edit_keys, EDIT_KEY_ROWS), 0);
  const std::string path = temp_path("partial.key");
  {
    File_size_limit limit(50); // room for four of the eight records
    EXPECT_EQ(keys_file_save(keys, path.c_str()), -1);
  }
  EXPECT_EQ(std::fopen(path.c_str(), "rb"), nullptr);

  const std::string missing = temp_path("no/such/dir.key");
  EXPECT_EQ(keys_file_save(keys, missing.c_str()), -1);
  EXPECT_EQ(keys_file_load(keys, missing.c_str()), -1);
  EXPECT_EQ(bindings_of(keys, KEYS_GROUP_EDIT), EDIT_KEY_ROWS);
}

TEST_F(KeysWithWindows, FailedSaveOnADeviceKeepsTheDevice) {
  std::FILE *probe = std::fopen("/dev/full", "rb");
  if (probe == nullptr)
    GTEST_SKIP() << "no /dev/full";
  std::fclose(probe);
  ASSERT_EQ(keys_table_load(keys, edit_keys, EDIT_KEY_ROWS), 0);
  EXPECT_EQ(keys_file_save(keys, "/dev/full"), -1); // every write fails there
  struct stat status;
  ASSERT_EQ(stat("/dev/full", &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));
}

// KeysInvalid

TEST_F(KeysWithWindows, InvalidRecordsAndArgumentsChangeNothing) {
  Keys forged{};
  EXPECT_EQ(keys_create(nullptr), nullptr);
  EXPECT_EQ(keys_validate(nullptr), -1);
  EXPECT_EQ(keys_validate(&forged), -1);
  EXPECT_EQ(keys_kill(&forged), -1);
  EXPECT_EQ(keys_group(&forged, 9, recorder), -1);
  EXPECT_EQ(keys_code(&forged, 1, 1, KEY_UP, 0, 0, 0, 0), -1);
  EXPECT_EQ(keys_object(&forged, 1, this), -1);
  EXPECT_EQ(keys_table_load(&forged, edit_keys, 1), -1);
  EXPECT_EQ(keys_event(&forged, KEY_UP), -1);
  EXPECT_EQ(keys_file_save(&forged, "unused"), -1);
  EXPECT_EQ(keys_file_load(&forged, "unused"), -1);

  EXPECT_EQ(keys_group(keys, 9, nullptr), -1);
  EXPECT_EQ(keys_group(keys, 256, recorder), -1);
  EXPECT_EQ(keys_object(keys, 9, this), -1);
  EXPECT_EQ(keys_file_save(keys, nullptr), -1);
  EXPECT_EQ(keys_table_load(keys, nullptr, 1), -1);

  // A table that fails part way keeps the rows before the failing one.
  const Keys_row rows[] = {
      {KEYS_GROUP_EDIT, 1, {KEY_HOME}}, {12, 1, {KEY_HOME}}, {KEYS_GROUP_EDIT, 2, {KEY_END}}};
  EXPECT_EQ(keys_table_load(keys, rows, 3), -1);
  EXPECT_EQ(bindings_of(keys, KEYS_GROUP_EDIT), 1);
  EXPECT_EQ(keys->history[0], 0);
}

// A key set may be made on any valid list: one whose extra area is no window
// header (none, or a small one such as a menu's item list keeps, or one just
// as large as a window header or a window body) gives groups 2 and 3 no
// object, and nothing is read past that area or taken for a header or body.
TEST(KeysLife, WorksOnAListWithoutWindows) {
  const size_t extra_lengths[] = {0, sizeof(int16_t), sizeof(Wind_header) - 1, sizeof(Wind_header),
                                  sizeof(Window_body)};
  for (size_t extra : extra_lengths) {
    List *windows = list_create(nullptr, static_cast<uint16_t>(extra));
    ASSERT_NE(windows, nullptr);
    if (extra > 0)
      std::memset(list_extra(windows), 0xA5, extra);
    Keys *keys = keys_create(windows);
    ASSERT_NE(keys, nullptr);
    // The same list stands in group 2 too: its area is no window body either.
    if (extra == sizeof(Window_body)) {
      ASSERT_EQ(keys_object(keys, KEYS_GROUP_PANE, windows), 0);
    }
    EXPECT_EQ(bindings_of(keys, KEYS_GROUP_WINDOW), 0);
    EXPECT_EQ(bindings_of(keys, KEYS_GROUP_EDIT), 0);
    ASSERT_EQ(keys_code(keys, KEYS_GROUP_PICK, 8, KEY_DOWN, 0, 0, 0, 0), 0);
    ASSERT_EQ(keys_code(keys, KEYS_GROUP_PANE, 13, KEY_UP, 0, 0, 0, 0), 0);
    EXPECT_EQ(keys_event(keys, KEY_DOWN), -1) << "extra area of " << extra;
    EXPECT_EQ(keys_event(keys, KEY_UP), -1) << "extra area of " << extra;
    EXPECT_EQ(keys_kill(keys), 0);
    list_kill(windows);
  }
}

} // namespace
