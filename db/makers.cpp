#include "db/makers.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "db/parallel.h"
#include "db/records.h"

namespace {

constexpr size_t READ_BYTES = 1 << 18; // one read of manuf3 or manuf.dat

// A code no entry of manuf3 has. An entry naming record INT32_MIN reads as
// one too: its record cannot be read, so a find gives no name either.
constexpr int32_t NO_ENTRY = INT32_MIN;

// manuf3's entries: the record each code names, by code. false unless each
// code has one entry, in ascending order, all of them read.
bool codes_read(Index &manuf3, std::vector<int32_t> *record_of) {
  if (manuf3.count <= 0 || manuf3.key_size < 4)
    return false;
  const auto size = static_cast<size_t>(manuf3.entry_size);
  const auto per_read = static_cast<int32_t>(std::max<size_t>(READ_BYTES / size, 1));
  std::vector<unsigned char> entries(static_cast<size_t>(per_read) * size);
  int64_t previous = -1;
  for (int32_t first = 0; first < manuf3.count; first += per_read) {
    int32_t wanted = std::min(per_read, manuf3.count - first);
    if (index_entries(manuf3, first, wanted, entries.data()) != wanted)
      return false;
    for (int32_t i = 0; i < wanted; i++) {
      const unsigned char *entry = &entries[static_cast<size_t>(i) * size];
      int32_t code = records_key_number(entry + 4);
      if (code <= previous || code > MAKER_CODE_MAX)
        return false; // out of order, twice, or no code a catalogue holds
      previous = code;
      if (record_of->size() <= static_cast<size_t>(code))
        record_of->resize(static_cast<size_t>(code) + 1, NO_ENTRY);
      (*record_of)[static_cast<size_t>(code)] = records_key_number(entry);
    }
  }
  return true;
}

// For each record of the file, the code it is read for (-1: none); false
// when two codes name one record (the finds then decide, one by one).
// Marks in at the codes whose record is still to be read.
bool records_wanted(const std::vector<int32_t> &record_of, int64_t records,
                    std::vector<int32_t> *code_of, std::vector<uint32_t> *at) {
  code_of->assign(static_cast<size_t>(records) + 1, -1);
  at->assign(record_of.size(), 0);
  for (size_t code = 0; code < record_of.size(); code++) {
    int32_t r = record_of[code];
    if (r == NO_ENTRY)
      continue;
    if (r >= 1 && r <= records) {
      if ((*code_of)[static_cast<size_t>(r)] != -1)
        return false;
      (*code_of)[static_cast<size_t>(r)] = static_cast<int32_t>(code);
    }
    (*at)[code] = MAKER_UNREADABLE; // until its record is read
  }
  return true;
}

} // namespace

int maker_names_read(Index &manuf3, Dfile &file, Maker_names *names, size_t name_limit) {
  *names = Maker_names{};
  std::vector<int32_t> record_of, code_of;
  const int64_t length = file.length();
  const int64_t records = length > 0 ? length / MANUF_RECORD_SIZE : 0;
  if (!codes_read(manuf3, &record_of) || file.record_size != MANUF_RECORD_SIZE ||
      !file.shared_readable() || !records_wanted(record_of, records, &code_of, &names->at)) {
    *names = Maker_names{};
    return -1;
  }
  std::vector<int32_t>().swap(record_of);
  name_limit = std::min(name_limit, sizeof(Manuf_record::name) - 1);
  // manuf.dat front to back, each piece's names into a text of its own:
  // 4 bytes of code, then the name and its NUL.
  const int64_t per = static_cast<int64_t>(READ_BYTES) / MANUF_RECORD_SIZE;
  const int64_t pieces = (records + per - 1) / per;
  const int threads = parallel_threads(0);
  const File_readers readers(file, threads);
  std::vector<std::unique_ptr<Manuf_record[]>> buffers(static_cast<size_t>(threads));
  std::vector<std::string> found(static_cast<size_t>(pieces));
  auto piece = [&](int64_t p, int w) {
    const int64_t first = p * per + 1, wanted = std::min(per, records - first + 1);
    std::unique_ptr<Manuf_record[]> &buffer = buffers[static_cast<size_t>(w)];
    if (buffer == nullptr)
      buffer = std::make_unique_for_overwrite<Manuf_record[]>(static_cast<size_t>(per));
    int64_t got =
        static_cast<int64_t>(readers.read(w, (first - 1) * MANUF_RECORD_SIZE, buffer.get(),
                                          static_cast<size_t>(wanted) * MANUF_RECORD_SIZE)) /
        MANUF_RECORD_SIZE;
    std::string &text = found[static_cast<size_t>(p)];
    for (int64_t i = 0; i < got; i++) {
      int32_t code = code_of[static_cast<size_t>(first + i)];
      if (code == -1)
        continue;
      const char *name = buffer[static_cast<size_t>(i)].name;
      text.append(reinterpret_cast<const char *>(&code), sizeof code);
      text.append(name, strnlen(name, name_limit));
      text += '\0';
    }
    return got == wanted;
  };
  parallel_pieces(pieces, threads, piece, [](int64_t) { return false; });
  std::vector<int32_t>().swap(code_of);
  buffers.clear();
  size_t bytes = sizeof(Manuf_record::name);
  for (const std::string &text : found)
    bytes += text.size();
  names->pool.reserve(bytes);
  for (std::string &text : found) {
    for (size_t at = 0; at < text.size();) {
      int32_t code;
      memcpy(&code, &text[at], sizeof code);
      at += sizeof code;
      size_t name = strlen(&text[at]);
      names->at[static_cast<size_t>(code)] = static_cast<uint32_t>(names->pool.size()) + 1;
      names->pool.append(&text[at], name + 1);
      at += name + 1;
    }
    std::string().swap(text); // each name is held once at a time
  }
  // A name is read as a field of its full width: room after the last one.
  names->pool.append(sizeof(Manuf_record::name), '\0');
  return 0;
}

const char *maker_names_find(const Maker_names &names, int32_t code) {
  if (code < 0 || static_cast<size_t>(code) >= names.at.size())
    return nullptr;
  uint32_t at = names.at[static_cast<size_t>(code)];
  return at == 0 || at == MAKER_UNREADABLE ? nullptr : &names.pool[at - 1];
}
