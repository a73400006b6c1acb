// Whole-program sessions at 1,000, 100,000 and 999,999 manufacturers: the
// real start-up, menus and screens on the simulated PC, driven by scripted
// keys (session_driver), measured per keystroke.
//
// Each benchmark runs one script natively twice (the wall time and peak
// memory of the second, with the catalogue's pages cached) and once under
// callgrind for the instructions, which stay the same from run to run on a
// busy machine. A script is a prefix that reaches the
// screen and a unit of keys repeated `units` times; the figures are for one
// unit. The catalogues are those of bench/bench_data.h.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_data.h"
#include "bench/bench_ratio.h"
#include "db/links.h"
#include "lib/keycode.h"
#include "platform/simpc.h"

namespace {

namespace fs = std::filesystem;

// The key of a capital letter A-Z.
uint16_t letter(char capital) { return key_character(capital); }
std::vector<uint16_t> typed(const std::string &capitals) {
  std::vector<uint16_t> keys;
  for (char c : capitals)
    keys.push_back(letter(c));
  return keys;
}

struct Script {
  std::vector<uint16_t> prefix; // reaches the screen measured
  std::vector<uint16_t> unit;   // what one figure stands for
  int units;
};

struct Measure {
  bool ok = false;
  double ns = 0;
  double rss_kb = 0;
  double instructions = 0;
};

// The driver's command line, the keys written to keys_file.
std::string command_line(const fs::path &dir, const Script &s, long from, long to,
                         const fs::path &keys_file) {
  std::ofstream keys(keys_file);
  for (uint16_t key : s.prefix)
    keys << std::hex << key << "\n";
  for (int u = 0; u < s.units; u++)
    for (uint16_t key : s.unit)
      keys << std::hex << key << "\n";
  for (int spare = 0; spare < 4; spare++) // the driver ends before it needs them
    keys << "11b\n";
  std::ostringstream command;
  command << ZORVIK_BIN_DIR "/session_driver '" << dir.string() << "' " << from << " " << to << " '"
          << keys_file.string() << "'";
  return command.str();
}

std::string output_of(const std::string &command) {
  std::string output;
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return output;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    output.append(buffer, got);
  pclose(pipe);
  return output;
}

// Runs the script, measuring from the request for the first unit key to
// the request after the last one (from 0: start-up to the first frame).
Measure measure(const fs::path &dir, const Script &s, bool with_callgrind) {
  // A pause is no request for a key.
  auto requests = static_cast<long>(
      s.prefix.size() - std::count(s.prefix.begin(), s.prefix.end(), uint16_t{SIMPC_IDLE}));
  long from = s.prefix.empty() && s.units == 0 ? 0 : requests + 1;
  long to = from == 0 ? 1 : from + static_cast<long>(s.unit.size()) * s.units;
  fs::path keys_file =
      fs::temp_directory_path() / ("bench_session_keys." + std::to_string(getpid()));
  std::string driver = command_line(dir, s, from, to, keys_file);
  Measure m;
  long long ns = 0;
  long rss = 0;
  for (int run = 0; run < 2; run++) { // the second with the files' pages cached
    std::string native = output_of(driver);
    if (sscanf(native.c_str(), "ns=%lld rss_kb=%ld", &ns, &rss) != 2) {
      fs::remove(keys_file);
      return m;
    }
  }
  m.ns = static_cast<double>(ns);
  m.rss_kb = static_cast<double>(rss);
  if (with_callgrind) {
    std::string out =
        (fs::temp_directory_path() / ("bench_session." + std::to_string(getpid()))).string();
    std::string valgrind = "valgrind --tool=callgrind --callgrind-out-file=" + out +
                           (from == 0 ? " --collect-atstart=yes " : " --collect-atstart=no ") +
                           driver + " >/dev/null 2>&1";
    int status = system(valgrind.c_str());
    fs::remove(keys_file);
    if (status != 0)
      return m;
    std::ifstream profile(out);
    std::string line;
    while (std::getline(profile, line))
      if (line.rfind("totals:", 0) == 0 || line.rfind("summary:", 0) == 0)
        m.instructions = strtod(line.c_str() + line.find(':') + 1, nullptr);
    fs::remove(out);
  }
  fs::remove(keys_file);
  m.ok = true;
  return m;
}

void report_in(benchmark::State &state, const fs::path &dir, const Script &s,
               bool with_callgrind = true) {
  Measure m;
  for (auto _ : state) {
    m = measure(dir, s, with_callgrind);
    if (!m.ok) {
      state.SkipWithError("the session did not reach its end");
      return;
    }
    state.SetIterationTime(m.ns / 1e9);
  }
  double per = s.units > 0 ? s.units : 1;
  state.counters["us_per_unit"] = m.ns / 1e3 / per;
  if (with_callgrind)
    state.counters["instr_per_unit"] = m.instructions / per;
  state.counters["peak_rss_MB"] = m.rss_kb / 1024;
}

void report(benchmark::State &state, const Script &s, bool with_callgrind = true) {
  report_in(state, bench_catalogue_dir(state.range(0)), s, with_callgrind);
}

const std::vector<uint16_t> to_manufacturers = {KEY_ENTER, letter('M')}; // about box, menu

void sizes_of(benchmark::internal::Benchmark *b) {
  for (long n : bench_sizes)
    b->Arg(n);
  b->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
}

// ------------------------------------------------------------ keystrokes

void BM_StartupToFirstFrame(benchmark::State &state) { report(state, {{}, {}, 0}); }
BENCHMARK(BM_StartupToFirstFrame)->Apply(sizes_of);

void BM_BrowseNext(benchmark::State &state) {
  report(state, {to_manufacturers, {letter('N')}, 100});
}
BENCHMARK(BM_BrowseNext)->Apply(sizes_of);

// A catalogue of two manufacturers: Alpha Neighbour with one product, then
// Bravo Long Run with `run` products; made once with zorvik-mkdb build.
fs::path run_catalogue_dir(long run) {
  fs::path dir = bench_data_root() / ("run_" + std::to_string(run));
  if (fs::exists(dir / "complete"))
    return dir;
  fs::path sources = dir / "csv";
  fs::create_directories(sources);
  std::ofstream(sources / "manufacturers.csv")
      << "code,name,address1,address2,address3,phone_800,phone_reg,phone_fax,phone_bbs,"
         "phone_sup,company_type,comments\n"
         "1,Alpha Neighbour,1 First Street,,,,,,,,SD,\n"
         "2,Bravo Long Run,2 Second Street,,,,,,,,MA,\n";
  std::ofstream products(sources / "products.csv");
  products << "manuf_code,name,platform,type,price,notes\n1,Alpha Tool,DOS,Tools,1.00,\n";
  for (long i = 1; i <= run; i++)
    products << "2,Bravo Part " << i << ",DOS,Tools,2.00,\n";
  products.close();
  std::ofstream(sources / "phones.csv") << "manuf_code,label,number\n";
  bench_catalogue_make(dir, "build '" + sources.string() + "'");
  return dir;
}

// N onto a manufacturer whose product run is state.range(0) long and P back
// onto its neighbour (one product): the figure is one N + P pair.
void BM_BrowseOntoRun(benchmark::State &state) {
  report_in(state, run_catalogue_dir(state.range(0)),
            {to_manufacturers, {letter('N'), letter('P')}, 50});
}
BENCHMARK(BM_BrowseOntoRun)
    ->Arg(1)
    ->Arg(100)
    ->Arg(4000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_ListPageDown(benchmark::State &state) {
  std::vector<uint16_t> prefix = to_manufacturers;
  prefix.push_back(letter('L'));
  report(state, {prefix, {KEY_PGDN}, 50});
}
BENCHMARK(BM_ListPageDown)->Apply(sizes_of);

// One type-ahead letter and the Backspace that takes it back.
void BM_ListTypeAheadLetter(benchmark::State &state) {
  std::vector<uint16_t> prefix = to_manufacturers;
  prefix.push_back(letter('L'));
  Script s{prefix, {}, 0};
  for (char c : std::string("BCDGKMPSTWXZ"))
    s.unit.insert(s.unit.end(), {letter(c), KEY_BACKSPACE});
  s.units = 1;
  report(state, s);
  state.counters["us_per_unit"] = state.counters["us_per_unit"] / 12;
  state.counters["instr_per_unit"] = state.counters["instr_per_unit"] / 12;
}
BENCHMARK(BM_ListTypeAheadLetter)->Apply(sizes_of);

// F, N (Name), three letters, Enter: the form shows the name found.
void BM_FindByName(benchmark::State &state) {
  Script s{to_manufacturers, {}, 1};
  const char *const starts[] = {"BEL", "COR", "DUN", "GAR", "HOL", "KEL",
                                "MOR", "PEL", "SOL", "TOR", "VEX", "ZEL"};
  for (const char *start : starts) {
    s.unit.insert(s.unit.end(), {letter('F'), letter('N')});
    for (uint16_t key : typed(start))
      s.unit.push_back(key);
    s.unit.push_back(KEY_ENTER);
  }
  report(state, s);
  state.counters["us_per_unit"] = state.counters["us_per_unit"] / 12;
  state.counters["instr_per_unit"] = state.counters["instr_per_unit"] / 12;
}
BENCHMARK(BM_FindByName)->Apply(sizes_of);

// Enter on a product line (the product form), the key that closes it, and
// Down to the next line.
void BM_EnterOnProductLine(benchmark::State &state) {
  fs::path dir = bench_catalogue_dir(state.range(0));
  Index manuf1, prod1;
  Dfile manufs;
  manuf1.open_path((dir / "manuf1.idx").c_str());
  prod1.open_path((dir / "prod1.idx").c_str());
  manufs.open_path((dir / "manuf.dat").c_str(), MANUF_RECORD_SIZE);
  std::vector<uint16_t> prefix = to_manufacturers;
  // N up to the first manufacturer with a list of 8 or more products.
  for (int32_t r = manuf1.get(INDEX_FIRST, 1); r != -1; r = manuf1.get(INDEX_NEXT, 1)) {
    Manuf_record m;
    if (records_read(manufs, r, m) == 0 && link_manufacturer_products(prod1, m.code).size() >= 8)
      break;
    prefix.push_back(letter('N'));
  }
  report(state, {prefix, {KEY_ENTER, KEY_SPACE, KEY_DOWN}, 6});
}
BENCHMARK(BM_EnterOnProductLine)->Apply(sizes_of);

// ------------------------------------------------------------ searches

// How many manufacturer names contain text (capitals).
long names_containing(const fs::path &dir, const std::string &text) {
  Dfile manufs;
  manufs.open_path((dir / "manuf.dat").c_str(), MANUF_RECORD_SIZE);
  long count = 0;
  Manuf_record m;
  for (int32_t r = 1; records_read(manufs, r, m) == 0; r++) {
    for (char *p = m.name; *p != '\0'; p++)
      if (*p >= 'a' && *p <= 'z')
        *p = static_cast<char>(*p - 'a' + 'A');
    count += strstr(m.name, text.c_str()) != nullptr;
  }
  return count;
}

// The search menu, a NAME criterion, no second criterion, no other group,
// then Y: the stretch measured starts at Y.
std::vector<uint16_t> search_prefix(const std::string &text) {
  std::vector<uint16_t> keys = {KEY_ENTER, letter('S'), letter('M')};
  for (uint16_t key : typed(text))
    keys.push_back(key);
  keys.insert(keys.end(), {KEY_ENTER, KEY_ESC, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER});
  return keys;
}

// Y: the search runs until the first page of results is shown.
void search_first_page(benchmark::State &state, const std::string &text) {
  report(state, {search_prefix(text), {letter('Y')}, 1});
  state.counters["matches"] =
      static_cast<double>(names_containing(bench_catalogue_dir(state.range(0)), text));
}
// Y, then PgDn until every match has been listed.
void search_to_the_end(benchmark::State &state, const std::string &text, bool with_callgrind) {
  long matches = names_containing(bench_catalogue_dir(state.range(0)), text);
  Script s{search_prefix(text), {letter('Y')}, 1};
  for (long listed = 0; listed <= matches; listed += 17)
    s.unit.push_back(KEY_PGDN);
  report(state, s, with_callgrind);
  state.counters["matches"] = static_cast<double>(matches);
}

constexpr const char *SELECTIVE = "QUINQUIN"; // a few names in a hundred thousand
constexpr const char *BROAD = "E";            // most names

void BM_SearchSelectiveFirstPage(benchmark::State &state) { search_first_page(state, SELECTIVE); }
void BM_SearchSelectiveToTheEnd(benchmark::State &state) {
  search_to_the_end(state, SELECTIVE, true);
}
void BM_SearchBroadFirstPage(benchmark::State &state) { search_first_page(state, BROAD); }
// Every match listed; counted by callgrind below 999,999 manufacturers only
// (there it would take minutes).
void BM_SearchBroadToTheEnd(benchmark::State &state) {
  search_to_the_end(state, BROAD, state.range(0) < 999999);
}
BENCHMARK(BM_SearchSelectiveFirstPage)->Apply(sizes_of);
BENCHMARK(BM_SearchSelectiveToTheEnd)->Apply(sizes_of);
BENCHMARK(BM_SearchBroadFirstPage)->Apply(sizes_of);
BENCHMARK(BM_SearchBroadToTheEnd)->Apply(sizes_of);

} // namespace

namespace {

// PgDn in a result list against PgDn in the manufacturer list, in the same
// run: NAME contains ELK (about 1 name in 120), Y and three PgDn (at
// 100,000 and 999,999 the pass has then marked the whole file), a pause
// (the list's work between keys keeps the matches), then 40 PgDn, each 17
// further results; the same without the pause (the results come from the
// bitmap: keys were always waiting); the L list's 40 PgDn the same way.
void BM_ResultPageDownVsList(benchmark::State &state) {
  fs::path dir = bench_catalogue_dir(state.range(0));
  std::vector<uint16_t> list_prefix = to_manufacturers;
  list_prefix.push_back(letter('L'));
  std::vector<uint16_t> bitmap_prefix = search_prefix("ELK");
  bitmap_prefix.insert(bitmap_prefix.end(), {letter('Y'), KEY_PGDN, KEY_PGDN, KEY_PGDN});
  std::vector<uint16_t> kept_prefix = bitmap_prefix;
  kept_prefix.push_back(SIMPC_IDLE);
  const Script list{list_prefix, {KEY_PGDN}, 40}, kept{kept_prefix, {KEY_PGDN}, 40},
      bitmap{bitmap_prefix, {KEY_PGDN}, 40};
  Measure in_list, in_kept, in_bitmap;
  for (auto _ : state) {
    in_list = measure(dir, list, true);
    in_kept = measure(dir, kept, true);
    in_bitmap = measure(dir, bitmap, true);
    if (!in_list.ok || !in_kept.ok || !in_bitmap.ok) {
      state.SkipWithError("a session did not reach its end");
      return;
    }
    state.SetIterationTime(in_kept.ns / 1e9);
  }
  state.counters["list_us"] = in_list.ns / 1e3 / 40;
  state.counters["results_us"] = in_kept.ns / 1e3 / 40;
  state.counters["ratio_us"] = in_kept.ns / in_list.ns;
  state.counters["bitmap_us"] = in_bitmap.ns / 1e3 / 40;
  state.counters["bitmap_ratio_us"] = in_bitmap.ns / in_list.ns;
  state.counters["list_instr"] = in_list.instructions / 40;
  state.counters["results_instr"] = in_kept.instructions / 40;
  state.counters["ratio_instr"] = in_kept.instructions / in_list.instructions;
  state.counters["bitmap_instr"] = in_bitmap.instructions / 40;
  state.counters["bitmap_ratio_instr"] = in_bitmap.instructions / in_list.instructions;
  state.counters["matches"] = static_cast<double>(names_containing(dir, "ELK"));
}
BENCHMARK(BM_ResultPageDownVsList)->Apply(sizes_of);

// PgDn in the product list (L on the product screen: each row a product
// and its manufacturer's name) against PgDn in the manufacturer list, 40
// PgDn each, the two sessions run one after the other five times: the
// median ratio of their times and its spread, and the instructions of each
// (callgrind, in the first round).
void BM_ProductListPageDownVsList(benchmark::State &state) {
  fs::path dir = bench_catalogue_dir(state.range(0));
  const Script makers{{KEY_ENTER, letter('M'), letter('L')}, {KEY_PGDN}, 40},
      products{{KEY_ENTER, letter('P'), letter('L')}, {KEY_PGDN}, 40};
  Bench_ratios ratios;
  Measure in_makers, in_products;
  double makers_instructions = 0, products_instructions = 0;
  for (auto _ : state) {
    for (int round = 0; round < 5; round++) {
      in_makers = measure(dir, makers, round == 0);
      in_products = measure(dir, products, round == 0);
      if (!in_makers.ok || !in_products.ok) {
        state.SkipWithError("a session did not reach its end");
        return;
      }
      if (round == 0) {
        makers_instructions = in_makers.instructions;
        products_instructions = in_products.instructions;
      }
      ratios.add(in_products.ns, in_makers.ns);
    }
    state.SetIterationTime(in_products.ns / 1e9);
  }
  state.counters["list_us"] = in_makers.ns / 1e3 / 40;
  state.counters["products_us"] = in_products.ns / 1e3 / 40;
  ratios.report(state, "ratio_us");
  state.counters["list_instr"] = makers_instructions / 40;
  state.counters["products_instr"] = products_instructions / 40;
  state.counters["ratio_instr"] = products_instructions / makers_instructions;
}
BENCHMARK(BM_ProductListPageDownVsList)->Apply(sizes_of);

} // namespace
