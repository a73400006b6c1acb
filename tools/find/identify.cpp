#include "tools/find/identify.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "cli/options.h"
#include "db/cp437.h"
#include "db/index.h"
#include "db/records.h"
#include "db/rows.h"
#include "search/ids.h"

namespace {

// One answer as a row: a record of code page 437 texts, written by the
// same rows as the catalogue's records.
struct Id_row {
  char input[72];
  char status[16];
  char kind[12];
  char id[24];
  Le_int32 manuf_code;
  char manufacturer[sizeof(Manuf_record::name)];
  char product[sizeof(Product_record::name)];
  char address1[sizeof(Manuf_record::address1)];
  char address2[sizeof(Manuf_record::address2)];
  char address3[sizeof(Manuf_record::address3)];
  char note[256];
};

constexpr Column text_column(const char *name, size_t offset, size_t size) {
  return Column{.name = name, .kind = Column_kind::text, .offset = offset, .size = size};
}

constexpr Column id_row_columns[] = {
    text_column("input", offsetof(Id_row, input), sizeof(Id_row::input)),
    text_column("status", offsetof(Id_row, status), sizeof(Id_row::status)),
    text_column("kind", offsetof(Id_row, kind), sizeof(Id_row::kind)),
    text_column("id", offsetof(Id_row, id), sizeof(Id_row::id)),
    Column{.name = "manuf_code",
           .kind = Column_kind::code,
           .offset = offsetof(Id_row, manuf_code),
           .size = sizeof(Id_row::manuf_code)},
    text_column("manufacturer", offsetof(Id_row, manufacturer), sizeof(Id_row::manufacturer)),
    text_column("product", offsetof(Id_row, product), sizeof(Id_row::product)),
    text_column("address1", offsetof(Id_row, address1), sizeof(Id_row::address1)),
    text_column("address2", offsetof(Id_row, address2), sizeof(Id_row::address2)),
    text_column("address3", offsetof(Id_row, address3), sizeof(Id_row::address3)),
    text_column("note", offsetof(Id_row, note), sizeof(Id_row::note)),
};
constexpr Column_table id_row_table = {"", id_row_columns, std::size(id_row_columns),
                                       sizeof(Id_row)};

// text into field (size bytes), cut to fit, NUL-terminated.
void put(char *field, size_t size, std::string_view text) {
  size_t length = std::min(text.size(), size - 1);
  std::copy_n(text.begin(), length, field); // an empty view may have no data at all
  field[length] = '\0';
}
template <size_t N> void put(char (&field)[N], std::string_view text) { put(field, N, text); }
// A record's field (terminated) into a row's field of its size.
template <size_t N> void put(char (&field)[N], const char (&from)[N]) { memcpy(field, from, N); }

// An input as its row shows it, into field: as it is when it is plain
// ASCII; else in code page 437 when it is UTF-8 the code page can hold,
// control characters written out; else with every byte above 127 as
// \xNN too. Cut to the column with "..." at its end.
template <size_t N> void input_put(char (&field)[N], std::string_view input) {
  bool plain = std::all_of(input.begin(), input.end(), [](char c) { return c >= ' ' && c <= '~'; });
  std::string shown;
  if (!plain) {
    std::string printable = argument_printable(input);
    int unmapped = 0;
    shown = cp437_from_utf8(printable, &unmapped);
    if (unmapped > 0) {
      static const char hex[] = "0123456789abcdef";
      shown.clear();
      for (char c : printable) {
        auto byte = static_cast<unsigned char>(c);
        shown +=
            byte < 0x80 ? std::string(1, c) : std::string("\\x") + hex[byte >> 4] + hex[byte & 0xF];
      }
    }
    input = shown;
  }
  put(field, input);
  if (input.size() > N - 1)
    memcpy(field + N - 4, "...", 3);
}

// Of each maker, what an answer shows.
struct Maker_shown {
  char name[sizeof(Manuf_record::name)];
  char address1[sizeof(Manuf_record::address1)];
  char address2[sizeof(Manuf_record::address2)];
  char address3[sizeof(Manuf_record::address3)];
};

// The makers the answers name. A list of ids names thousands of them, so
// they are read in few large reads rather than two small ones each: manuf3
// whole at the first look-up, then manuf.dat a piece of MAKER_PIECE records
// at a time, each piece once. What is kept is bounded by the catalogue.
class Maker_reader {
public:
  explicit Maker_reader(Database &database) : database(database) {}
  // The maker of code, all empty for none (or one that cannot be read).
  const Maker_shown &of(int32_t code);

private:
  static constexpr Record_number MAKER_PIECE = 128;
  Database &database;
  bool codes_read = false;
  // manuf3's entries: by code, or where the codes are few and small (as a
  // builder numbers them) the record of each code at its place.
  std::vector<std::pair<int32_t, Record_number>> codes;
  std::vector<Record_number> record_at_code;    // 0: none
  std::vector<std::vector<Maker_shown>> pieces; // piece p: records p x MAKER_PIECE + 1 on
  std::vector<Manuf_record> read;               // a piece as read
  const Maker_shown nobody{};

  void codes_load();
  Record_number record_of(int32_t code) const;
  const Maker_shown &record(Record_number number);
};

void Maker_reader::codes_load() {
  codes_read = true;
  Index &manuf3 = database.manuf3;
  constexpr int32_t STEP = 4096;
  std::vector<unsigned char> entries(static_cast<size_t>(STEP) *
                                     static_cast<size_t>(manuf3.entry_size));
  for (int32_t first = 0; first < manuf3.count; first += STEP) {
    int32_t got = index_entries(manuf3, first, STEP, entries.data());
    for (int32_t i = 0; i < got; i++) {
      const unsigned char *entry = &entries[static_cast<size_t>(i * manuf3.entry_size)];
      codes.emplace_back(records_key_number(entry + 4), records_key_number(entry));
    }
    if (got < STEP)
      break;
  }
  // The file's order is not trusted: a halving needs its own, and of equal
  // codes the first in the file answers.
  std::stable_sort(codes.begin(), codes.end(),
                   [](const auto &a, const auto &b) { return a.first < b.first; });
  constexpr int32_t DENSE = 4; // codes at most this many times the makers: one place each
  if (!codes.empty() && codes.front().first >= 0 &&
      codes.back().first / DENSE < static_cast<int32_t>(codes.size()) + 1024) {
    record_at_code.assign(static_cast<size_t>(codes.back().first) + 1, 0);
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
      record_at_code[static_cast<size_t>(it->first)] = it->second;
  }
  int64_t records = database.manufacturers.length() / MANUF_RECORD_SIZE;
  pieces.resize(static_cast<size_t>(std::max<int64_t>(records, 0) / MAKER_PIECE + 1));
}

Record_number Maker_reader::record_of(int32_t code) const {
  if (!record_at_code.empty())
    return code >= 0 && static_cast<size_t>(code) < record_at_code.size()
               ? record_at_code[static_cast<size_t>(code)]
               : 0;
  auto at = std::lower_bound(codes.begin(), codes.end(), code,
                             [](const auto &entry, int32_t c) { return entry.first < c; });
  return at != codes.end() && at->first == code ? at->second : 0;
}

const Maker_shown &Maker_reader::record(Record_number number) {
  if (number < 1 || static_cast<size_t>((number - 1) / MAKER_PIECE) >= pieces.size() ||
      database.manufacturers.record_size != MANUF_RECORD_SIZE)
    return nobody;
  Record_number first = (number - 1) / MAKER_PIECE * MAKER_PIECE + 1;
  std::vector<Maker_shown> &piece = pieces[static_cast<size_t>((number - 1) / MAKER_PIECE)];
  if (piece.empty()) {
    read.resize(MAKER_PIECE);
    size_t got = database.manufacturers.read_at(int64_t{first - 1} * MANUF_RECORD_SIZE, read.data(),
                                                sizeof(Manuf_record) * MAKER_PIECE) /
                 sizeof(Manuf_record);
    // A piece past the end of the file holds one empty maker: read once.
    piece.resize(std::max<size_t>(got, 1));
    for (size_t i = 0; i < got; i++) {
      records_terminate(read[i]);
      put(piece[i].name, read[i].name);
      put(piece[i].address1, read[i].address1);
      put(piece[i].address2, read[i].address2);
      put(piece[i].address3, read[i].address3);
    }
  }
  size_t within = static_cast<size_t>(number - first);
  return within < piece.size() ? piece[within] : nobody;
}

const Maker_shown &Maker_reader::of(int32_t code) {
  if (code == 0)
    return nobody;
  if (!codes_read)
    codes_load();
  return record(record_of(code));
}

// What one run holds: the table, the makers met, the row being written.
struct Identify_run {
  Database &database;
  Id_table table;
  Row_layout layout;
  Maker_reader makers;
  std::vector<Id_answer> answers;
  std::string line;
  bool some_invalid = false, some_unanswered = false;
};

std::string blocks_inside_said(int32_t longer) {
  if (longer == 0)
    return "";
  return std::to_string(longer) + (longer == 1 ? " longer block lies" : " longer blocks lie") +
         " inside it: more digits name one";
}

std::string block_said(Identify_run &run, const Id_entry &block) {
  return std::string(run.table.name(block)) + " of " + run.makers.of(block.maker).name;
}

const char *lists_named(Id_kinds kind) {
  return kind == id_usb ? "the USB list" : kind == id_pci ? "the PCI list" : "neither ID list";
}

// What the status means for this input.
std::string note_of(Identify_run &run, const Id &id, const Id_answer &answer) {
  bool address = id.kind == id_mac || id.kind == id_eui64;
  switch (answer.status) {
  case id_registered: return address ? blocks_inside_said(answer.longer) : "";
  case id_private: return "the IEEE does not publish who holds this block";
  case id_local: {
    std::string note = "the local bit (02 in the first byte) is set: a randomised or locally "
                       "assigned address, which has no maker";
    if (answer.met != nullptr)
      note += ", though its first bits match " + block_said(run, *answer.met);
    return note;
  }
  case id_multicast:
    if (id.kind == id_mac && id.digits == 12 && id.value == 0xFFFFFFFFFFFF)
      return "the broadcast address: every device of the link";
    if (answer.entry != nullptr)
      return "the group bit (01 in the first byte) is set: a multicast address, given out by "
             "the holder of its block with that bit clear";
    return std::string("the group bit (01 in the first byte) is set: a multicast address") +
           (ids_local(id) ? ", locally administered: no maker" : "; no block holds it") +
           (answer.met != nullptr ? ", though its first bits match " + block_said(run, *answer.met)
                                  : "");
  case id_unregistered:
    if (run.table.size() == 0)
      return "the catalogue holds no ids: zorvik-mkdb import makes one of the registries";
    if (address) {
      std::string inside = blocks_inside_said(answer.longer);
      return "in no registered block" + (inside.empty() ? "" : "; " + inside);
    }
    if (id.kind == id_pnp)
      return "not in the PnP list";
    if (answer.met != nullptr)
      return std::string(lists_named(answer.kind)) + " has vendor " + std::string(id.text, 4) +
             " but not this device";
    return std::string(answer.kind == id_usb_or_pci ? "in " : "not in ") + lists_named(answer.kind);
  case id_invalid: return id.fault != nullptr ? id.fault : "";
  }
  return "";
}

void row_fill(Identify_run &run, std::string_view input, const Id &id, const Id_answer &answer,
              Id_row *row) {
  input_put(row->input, input);
  put(row->status, ids_status_name(answer.status));
  put(row->kind, ids_kind_name(answer.kind));
  put(row->id, id.text);
  // A device no list holds is still its vendor's.
  const Id_entry *holder = answer.entry;
  if (holder == nullptr && answer.status == id_unregistered && id.device >= 0)
    holder = answer.met;
  static const Maker_shown nobody{};
  const Maker_shown &maker = holder != nullptr ? run.makers.of(holder->maker) : nobody;
  row->manuf_code = holder != nullptr ? holder->maker : 0;
  put(row->manufacturer, maker.name);
  put(row->address1, maker.address1);
  put(row->address2, maker.address2);
  put(row->address3, maker.address3);
  put(row->product, answer.entry != nullptr ? run.table.name(*answer.entry) : "");
  put(row->note, note_of(run, id, answer));
}

// Answers one input: its rows written.
void identify_one(Identify_run &run, std::string_view input) {
  input = ids_trimmed(input);
  Id id;
  ids_read(input, &id);
  run.answers.clear();
  run.table.answer(id, &run.answers);
  Id_row row;
  for (const Id_answer &answer : run.answers) {
    run.some_invalid |= answer.status == id_invalid;
    run.some_unanswered |= answer.status != id_registered && answer.status != id_private;
    row_fill(run, input, id, answer, &row);
    run.line.clear();
    rows_record(run.layout, &row, nullptr, &run.line);
    fwrite(run.line.data(), 1, run.line.size(), stdout);
  }
}

// What the input has ready, up to size bytes: their count, 0 at its end,
// -1 when it failed. The answers so far go out first, since the one who
// sends the next id may wait for them (a terminal, a script at the other
// end of two pipes). One read takes what a terminal's line or a pipe holds
// at once, where a buffered read would wait to fill its buffer.
ssize_t input_read(int input, char *buffer, size_t size) {
  fflush(stdout);
  for (;;) {
    ssize_t got = read(input, buffer, size);
    if (got >= 0 || errno != EINTR)
      return got;
  }
}

// One id a line from input, each answered as it is read. A line is kept
// up to LINE_KEPT bytes, beyond any id (the rest is read and dropped): an
// endless line cannot make the run grow. 0, or -1 when the input failed.
int lines_identify(Identify_run &run, int input) {
  constexpr size_t LINE_KEPT = 4 * IDS_TEXT_MAX;
  static char buffer[1 << 16];
  std::string begun; // a line that an earlier read began
  bool open = false;
  ssize_t got;
  while ((got = input_read(input, buffer, sizeof buffer)) > 0) {
    for (const char *at = buffer, *end = buffer + got; at < end;) {
      const auto *stop = static_cast<const char *>(memchr(at, '\n', static_cast<size_t>(end - at)));
      const char *line_end = stop != nullptr ? stop : end;
      size_t length = static_cast<size_t>(line_end - at);
      if (!open && stop != nullptr) {
        identify_one(run, std::string_view(at, std::min(length, LINE_KEPT)));
      } else {
        begun.append(at, std::min(length, LINE_KEPT - std::min(LINE_KEPT, begun.size())));
        open = stop == nullptr;
        if (!open) {
          identify_one(run, begun);
          begun.clear();
        }
      }
      at = stop != nullptr ? stop + 1 : end;
    }
  }
  if (open)
    identify_one(run, begun); // the last line had no line end
  return got < 0 ? -1 : 0;
}

} // namespace

int identify_run(const std::vector<const char *> &ids, Row_formats format, Database &database) {
  Identify_run run{
      database, {},   rows_layout(format, id_row_table, false), Maker_reader(database), {}, "",
      false,    false};
  bool trouble = false;
  if (run.table.load(database.products) == -1) {
    fprintf(stderr, "zorvik-find: %sproducts.dat cannot be read to its end: %s\n",
            argument_printable(program_directory).c_str(),
            errno != 0 ? strerror(errno) : "a short read");
    trouble = true;
  }
  // A catalogue built from CSV files (the sample too) holds no ids: each
  // would read as unregistered, which only the registries can say.
  if (run.table.size() == 0 && !trouble) {
    fprintf(stderr,
            "zorvik-find: %sproducts.dat holds no MAC block, USB, PCI or PnP id, so no id can be "
            "answered: name a catalogue made by zorvik-mkdb import with --catalogue\n",
            argument_printable(program_directory).c_str());
    trouble = true;
  }
  run.table.private_maker_find(database.manuf1, database.manufacturers);
  rows_header(run.layout, &run.line);
  fwrite(run.line.data(), 1, run.line.size(), stdout);
  for (const char *input : ids) {
    if (strcmp(input, "-") != 0) {
      identify_one(run, input);
    } else if (lines_identify(run, STDIN_FILENO) == -1) {
      fprintf(stderr, "zorvik-find: cannot read the standard input: %s\n", strerror(errno));
      trouble = true;
    }
    if (ferror(stdout))
      break;
  }
  if (fflush(stdout) != 0 || ferror(stdout)) {
    fprintf(stderr, "zorvik-find: cannot write the answers: %s\n", strerror(errno));
    return 2;
  }
  return trouble || run.some_invalid ? 2 : run.some_unanswered ? 1 : 0;
}
