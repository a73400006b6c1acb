// What the catalogue readers cost at 1,000, 100,000 and 999,999
// manufacturers (synthetic catalogues, about 5 products and 1 phone each):
// browse steps, finds, the work behind one N keystroke, a whole search, and
// the same work done by plain tools on the same files in the same run.
//
// The catalogues are those of bench/bench_data.h. Every figure is with the files in the page cache, as
// they are after the first search of a session.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/browse/listing.h"
#include "bench/bench_data.h"
#include "bench/bench_ratio.h"
#include "db/links.h"
#include "search/scan.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The catalogue of n manufacturers, opened with the program's readers, and a
// fixed sample of its names and codes to find.
struct Catalogue_files {
  fs::path dir;
  Dfile manufs, products, phones;
  Index manuf1, manuf3, prod1, prod2, phone1;
  std::vector<std::string> names;
  std::vector<int32_t> codes;
};

// The sorted names file `look` searches: manuf1's keys, one per line.
void write_names_file(Catalogue_files &c) {
  fs::path path = c.dir / "names.txt";
  if (fs::exists(path))
    return;
  std::string text;
  for (int32_t r = c.manuf1.get(INDEX_FIRST, 1); r != -1; r = c.manuf1.get(INDEX_NEXT, 1))
    text += std::string(c.manuf1.key) + "\n";
  std::ofstream(path, std::ios::binary) << text;
}

Catalogue_files &catalogue(long n) {
  static std::map<long, std::unique_ptr<Catalogue_files>> opened;
  std::unique_ptr<Catalogue_files> &slot = opened[n];
  if (slot)
    return *slot;
  slot = std::make_unique<Catalogue_files>();
  Catalogue_files &c = *slot;
  c.dir = bench_catalogue_dir(n);
  auto path = [&](const char *file) { return (c.dir / file).string(); };
  bool ok = c.manufs.open_path(path("manuf.dat").c_str(), MANUF_RECORD_SIZE) == 0 &&
            c.products.open_path(path("products.dat").c_str(), PRODUCT_RECORD_SIZE) == 0 &&
            c.phones.open_path(path("phones.dat").c_str(), PHONE_RECORD_SIZE) == 0 &&
            c.manuf1.open_path(path("manuf1.idx").c_str()) == 0 &&
            c.manuf3.open_path(path("manuf3.idx").c_str()) == 0 &&
            c.prod1.open_path(path("prod1.idx").c_str()) == 0 &&
            c.prod2.open_path(path("prod2.idx").c_str()) == 0 &&
            c.phone1.open_path(path("phone1.idx").c_str()) == 0;
  if (!ok) {
    fprintf(stderr, "cannot open the catalogue in %s\n", c.dir.c_str());
    exit(1);
  }
  write_names_file(c);
  uint32_t x = 2463534242u; // xorshift32: the same sample every run
  for (int i = 0; i < 1024; i++) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    Manuf_record m;
    if (records_read(c.manufs, static_cast<int32_t>(x % static_cast<uint32_t>(n)) + 1, m) == 0) {
      c.names.emplace_back(m.name);
      c.codes.push_back(m.code);
    }
  }
  return c;
}

void peak_memory(benchmark::State &state) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double per_iteration(benchmark::State &state, long total) {
  return static_cast<double>(total) / static_cast<double>(state.iterations());
}

void sizes_of(benchmark::internal::Benchmark *b) {
  for (long n : bench_sizes)
    b->Arg(n);
}

// ------------------------------------------------------------ browsing

void step_through(benchmark::State &state, int32_t mode, int32_t restart) {
  Catalogue_files &c = catalogue(state.range(0));
  c.manuf1.get(restart, 1);
  long reads = c.manuf1.reads;
  for (auto _ : state)
    if (c.manuf1.get(mode, 1) == -1)
      c.manuf1.get(restart, 1);
  state.counters["reads_per_step"] = per_iteration(state, c.manuf1.reads - reads);
}

void BM_StepNext(benchmark::State &state) { step_through(state, INDEX_NEXT, INDEX_FIRST); }
void BM_StepPrevious(benchmark::State &state) { step_through(state, INDEX_PREVIOUS, INDEX_LAST); }
BENCHMARK(BM_StepNext)->Apply(sizes_of);
BENCHMARK(BM_StepPrevious)->Apply(sizes_of);

// The reading behind one N on the manufacturer screen: the next name, its
// record, whether it has further phones, its product list and the products'
// records (a list line shows each).
void BM_BrowseNextManufacturer(benchmark::State &state) {
  Catalogue_files &c = catalogue(state.range(0));
  c.manuf1.get(INDEX_FIRST, 1);
  long products = 0;
  for (auto _ : state) {
    int32_t r = c.manuf1.get(INDEX_NEXT, 1);
    if (r == -1)
      r = c.manuf1.get(INDEX_FIRST, 1);
    Manuf_record m;
    records_read(c.manufs, r, m);
    benchmark::DoNotOptimize(link_has_phones(c.phone1, m.code));
    for (int32_t p : link_manufacturer_products(c.prod1, m.code)) {
      Product_record product;
      records_read(c.products, p, product);
      products++;
    }
  }
  state.counters["products_per_step"] = per_iteration(state, products);
  peak_memory(state);
}
BENCHMARK(BM_BrowseNextManufacturer)->Apply(sizes_of);

// ------------------------------------------------------------ finds

void BM_FindName(benchmark::State &state) {
  Catalogue_files &c = catalogue(state.range(0));
  size_t i = 0;
  long reads = c.manuf1.reads;
  for (auto _ : state)
    benchmark::DoNotOptimize(c.manuf1.find(c.names[i++ % c.names.size()].c_str()));
  state.counters["reads_per_find"] = per_iteration(state, c.manuf1.reads - reads);
}
BENCHMARK(BM_FindName)->Apply(sizes_of);

void BM_FindNumber(benchmark::State &state) {
  Catalogue_files &c = catalogue(state.range(0));
  size_t i = 0;
  long reads = c.manuf3.reads;
  for (auto _ : state)
    benchmark::DoNotOptimize(c.manuf3.find(c.codes[i++ % c.codes.size()]));
  state.counters["reads_per_find"] = per_iteration(state, c.manuf3.reads - reads);
}
BENCHMARK(BM_FindNumber)->Apply(sizes_of);

// ------------------------------------------------------------ plain tools

// Runs argv with its output into output: the wall time in seconds, or -1.
// (grep stops at its first match when its output is /dev/null: a count
// needs a real file.)
double run_tool(const std::vector<std::string> &arguments, const char *output = "/dev/null") {
  std::vector<char *> argv;
  for (const std::string &a : arguments)
    argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  Clock::time_point start = Clock::now();
  pid_t pid;
  int status = -1;
  bool ran = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
             waitpid(pid, &status, 0) == pid;
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  // grep and look answer 1 for "nothing found", which is what we ask for.
  return ran && WIFEXITED(status) && WEXITSTATUS(status) <= 1 ? seconds : -1;
}

// A search for a text no name holds: every manufacturer read in name order,
// its name upper-cased and searched, as the search function does. Against
// `grep -c` reading the same file from start to end.
constexpr const char *NOWHERE = "QXQXQ";
constexpr const char *NOWHERE_SPARSE = "QUINQUIN";

void BM_FullSearchVsGrep(benchmark::State &state) {
  Catalogue_files &c = catalogue(state.range(0));
  double ours = 0, grep = 0;
  long matches = 0, reads = c.manufs.reads;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    for (int32_t r = c.manuf1.get(INDEX_FIRST, 1); r != -1; r = c.manuf1.get(INDEX_NEXT, 1)) {
      Manuf_record m;
      if (records_read(c.manufs, r, m) == -1)
        break;
      for (char *p = m.name; *p != '\0'; p++)
        if (*p >= 'a' && *p <= 'z')
          *p = static_cast<char>(*p - 'a' + 'A');
      matches += strstr(m.name, NOWHERE) != nullptr;
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    ours += seconds;
    grep += run_tool({"grep", "-c", NOWHERE, (c.dir / "manuf.dat").string()});
  }
  benchmark::DoNotOptimize(matches);
  double n = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = ours / n * 1e3;
  state.counters["grep_ms"] = grep / n * 1e3;
  state.counters["ratio"] = ours / grep;
  state.counters["record_reads"] = per_iteration(state, c.manufs.reads - reads);
  peak_memory(state);
}
BENCHMARK(BM_FullSearchVsGrep)
    ->Apply(sizes_of)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The same records read in file order: the sequential reads grep makes.
void BM_RecordOrderScan(benchmark::State &state) {
  Catalogue_files &c = catalogue(state.range(0));
  for (auto _ : state) {
    Manuf_record m;
    for (int32_t r = 1; records_read(c.manufs, r, m) == 0; r++)
      benchmark::DoNotOptimize(m.name[0]);
  }
}
BENCHMARK(BM_RecordOrderScan)->Apply(sizes_of)->Unit(benchmark::kMillisecond)->Iterations(3);

// A find by name against `look` (binary search of the sorted names file).
// A tool is a process of its own, so the cost of starting one (`true`) is
// shown beside it; look_net_us is look without that cost.
void BM_FindNameVsLook(benchmark::State &state) {
  Catalogue_files &c = catalogue(state.range(0));
  const int finds = 200;
  double ours = 0, look = 0, start_up = 0;
  std::string names = (c.dir / "names.txt").string();
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    for (int i = 0; i < finds; i++)
      benchmark::DoNotOptimize(c.manuf1.find(c.names[static_cast<size_t>(i)].c_str()));
    double seconds = std::chrono::duration<double>(Clock::now() - start).count() / finds;
    state.SetIterationTime(seconds);
    ours += seconds;
    for (int i = 0; i < 20; i++) {
      // look is given the key as the file holds it: in capitals.
      c.manuf1.find(c.names[static_cast<size_t>(i)].c_str());
      look += run_tool({"look", std::string(c.manuf1.key), names}) / 20;
      start_up += run_tool({"true"}) / 20;
    }
  }
  double n = static_cast<double>(state.iterations());
  state.counters["ours_us"] = ours / n * 1e6;
  state.counters["look_us"] = look / n * 1e6;
  state.counters["start_us"] = start_up / n * 1e6;
  state.counters["look_net_us"] = (look - start_up) / n * 1e6;
  state.counters["ratio_net"] = (look - start_up) / ours;
}
BENCHMARK(BM_FindNameVsLook)
    ->Apply(sizes_of)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(5);

// ------------------------------------------------------------ searches

// A search on one field as the screens run it (Search_scan), listing every
// match to the end: its time, results and the reads of the data file.
struct Search_figures {
  double seconds = 0;
  long results = 0, data_reads = 0;
};

template <typename Record>
Search_figures search_to_the_end(Index &order, Dfile &file, size_t field_offset, const char *text,
                                 int64_t walk_reads_free) {
  Record record{};
  Search_conditions conditions(record);
  conditions.add(reinterpret_cast<char *>(&record) + field_offset, text, false);
  Search_scan scan;
  scan.walk_reads_free = walk_reads_free;
  Scan_source source{&order, &file, &conditions, "search: unreadable", {}};
  Search_figures figures;
  long reads = file.reads;
  Clock::time_point start = Clock::now();
  for (int32_t r = scan.next(source, true); r >= 0; r = scan.next(source, false))
    figures.results++;
  figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  figures.data_reads = file.reads - reads;
  return figures;
}

// A sparse search (name contains QUINQUIN: 1 in 1,400 manufacturers, fewer
// products) listing every match, against grep -c of the same text over the
// same file, in the C locale and in the machine's own; with walk set, the
// same search as a walk in name order alone (the way searches ran before
// the pass), against the same greps.
template <typename Record>
void sparse_search_vs_grep(benchmark::State &state, bool products, bool walk_only = false) {
  Catalogue_files &c = catalogue(state.range(0));
  Index &order = products ? c.prod2 : c.manuf1;
  Dfile &file = products ? c.products : c.manufs;
  size_t offset = products ? offsetof(Product_record, name) : offsetof(Manuf_record, name);
  std::string path = (c.dir / (products ? "products.dat" : "manuf.dat")).string();
  double ours = 0, grep = 0, grep_c = 0;
  Search_figures figures;
  for (auto _ : state) {
    figures = search_to_the_end<Record>(order, file, offset, NOWHERE_SPARSE,
                                        walk_only ? INT64_MAX / 4 : SCAN_WALK_READS);
    state.SetIterationTime(figures.seconds);
    ours += figures.seconds;
    grep += run_tool({"grep", "-c", NOWHERE_SPARSE, path});
    grep_c += run_tool({"env", "LC_ALL=C", "grep", "-c", NOWHERE_SPARSE, path});
  }
  double n = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = ours / n * 1e3;
  state.counters["grep_ms"] = grep / n * 1e3;
  state.counters["grep_C_ms"] = grep_c / n * 1e3;
  state.counters["ratio"] = ours / grep;
  state.counters["ratio_C"] = ours / grep_c;
  state.counters["matches"] = static_cast<double>(figures.results);
  state.counters["data_reads"] = static_cast<double>(figures.data_reads);
  peak_memory(state);
}

void BM_SparseSearchManufacturersVsGrep(benchmark::State &state) {
  sparse_search_vs_grep<Manuf_record>(state, false);
}
void BM_SparseSearchProductsVsGrep(benchmark::State &state) {
  sparse_search_vs_grep<Product_record>(state, true);
}
void BM_SparseWalkManufacturersVsGrep(benchmark::State &state) {
  sparse_search_vs_grep<Manuf_record>(state, false, true);
}
void BM_SparseWalkProductsVsGrep(benchmark::State &state) {
  sparse_search_vs_grep<Product_record>(state, true, true);
}
BENCHMARK(BM_SparseSearchManufacturersVsGrep)
    ->Apply(sizes_of)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_SparseSearchProductsVsGrep)
    ->Apply(sizes_of)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_SparseWalkManufacturersVsGrep)
    ->Apply(sizes_of)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_SparseWalkProductsVsGrep)
    ->Apply(sizes_of)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A dense search (name contains E: three in four manufacturers): the time to
// the first page, 18 results (17 rows and the one past them), with the
// scan and with the walk alone.
void BM_DenseSearchFirstPage(benchmark::State &state) {
  Catalogue_files &c = catalogue(state.range(0));
  Manuf_record record{};
  Search_conditions conditions(record);
  conditions.add(record.name, "E", false);
  double walk = 0;
  long reads = 0;
  for (auto _ : state) {
    for (int64_t free_reads : {SCAN_WALK_READS, INT64_MAX / 4}) {
      Search_scan scan;
      scan.walk_reads_free = free_reads;
      Scan_source source{&c.manuf1, &c.manufs, &conditions, "unreadable", {}};
      long before = c.manufs.reads;
      Clock::time_point start = Clock::now();
      for (int i = 0; i < 18; i++)
        benchmark::DoNotOptimize(scan.next(source, i == 0));
      double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      if (free_reads == SCAN_WALK_READS) {
        state.SetIterationTime(seconds);
        reads += c.manufs.reads - before;
      } else {
        walk += seconds;
      }
    }
  }
  state.counters["walk_us"] = walk / static_cast<double>(state.iterations()) * 1e6;
  state.counters["record_reads"] = per_iteration(state, reads);
}
BENCHMARK(BM_DenseSearchFirstPage)
    ->Apply(sizes_of)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20);

// A search that finds nothing (NAME contains QXQXQ), run to its end as the
// screens run it (the walk's free reads, the pass, the emit over the
// index), against `dd bs=1M` of the same data file to /dev/null, which only
// copies the file out of the page cache: interleaved, five times each. Each
// time twice: as the first search of a session (the index has noted
// nothing about its entries) and as a later one (the first noted that
// every entry names a record, so the index is not read again).
template <typename Record> void nothing_found_vs_dd(benchmark::State &state, bool products) {
  Catalogue_files &c = catalogue(state.range(0));
  Index &order = products ? c.prod2 : c.manuf1;
  Dfile &file = products ? c.products : c.manufs;
  size_t offset = products ? offsetof(Product_record, name) : offsetof(Manuf_record, name);
  std::string path = (c.dir / (products ? "products.dat" : "manuf.dat")).string();
  double first = 0, later = 0, dd = 0;
  Bench_ratios first_ratios, later_ratios;
  Search_figures figures;
  for (auto _ : state) {
    order.numbers_length = -1; // nothing noted: as just opened
    double once = search_to_the_end<Record>(order, file, offset, NOWHERE, SCAN_WALK_READS).seconds;
    figures = search_to_the_end<Record>(order, file, offset, NOWHERE, SCAN_WALK_READS);
    double copy = run_tool({"dd", "if=" + path, "of=/dev/null", "bs=1M", "status=none"});
    state.SetIterationTime(figures.seconds);
    first += once;
    later += figures.seconds;
    dd += copy;
    first_ratios.add(once, copy);
    later_ratios.add(figures.seconds, copy);
  }
  double n = static_cast<double>(state.iterations());
  state.counters["first_ms"] = first / n * 1e3;
  state.counters["later_ms"] = later / n * 1e3;
  state.counters["dd_ms"] = dd / n * 1e3;
  state.counters["dd_GB_per_s"] = static_cast<double>(file.length()) / (dd / n) / 1e9;
  first_ratios.report(state, "first_ratio");
  later_ratios.report(state, "later_ratio");
  state.counters["matches"] = static_cast<double>(figures.results);
}
void BM_NothingFoundManufacturersVsDd(benchmark::State &state) {
  nothing_found_vs_dd<Manuf_record>(state, false);
}
void BM_NothingFoundProductsVsDd(benchmark::State &state) {
  nothing_found_vs_dd<Product_record>(state, true);
}
BENCHMARK(BM_NothingFoundManufacturersVsDd)
    ->Apply(sizes_of)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9);
BENCHMARK(BM_NothingFoundProductsVsDd)
    ->Apply(sizes_of)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9);

// The slices a result list runs between keys once its first page shows:
// the time until the count is known, the time after it until the work is
// done (keeping the matches for the pages after), and the longest slice,
// which is the longest a key can wait for one.
struct Slices {
  double to_count = 0, after_count = 0, longest = 0;
};

Slices slices_to_the_end(Search_scan &scan, const Scan_source &source) {
  Slices figures;
  for (bool more = true; more;) {
    Clock::time_point slice = Clock::now();
    bool counted = scan.matched() >= 0;
    more = scan.pass_some(source);
    double seconds = std::chrono::duration<double>(Clock::now() - slice).count();
    (counted ? figures.after_count : figures.to_count) += seconds;
    figures.longest = std::max(figures.longest, seconds);
  }
  return figures;
}

// The count of a dense product search (NAME contains E) as the result list
// gets it: the first page (18 results), then the pass in the slices the
// list runs between keys, until the count is known. The time from the
// first page to the count, against `grep -c E` over the same file (which
// counts the NUL-separated stretches that hold an E); and the
// longest slice.
void BM_DenseCountVsGrep(benchmark::State &state) {
  Catalogue_files &c = catalogue(state.range(0));
  std::string path = (c.dir / "products.dat").string();
  Product_record record{};
  Search_conditions conditions(record);
  conditions.add(record.name, "E", false);
  double ours = 0, grep = 0, longest = 0, first_page = 0;
  int32_t count = 0;
  std::string count_file = (fs::temp_directory_path() / "bench_catalogue_grep_count").string();
  for (auto _ : state) {
    Search_scan scan;
    Scan_source source{&c.prod2, &c.products, &conditions, "unreadable", {}};
    Clock::time_point start = Clock::now();
    for (int i = 0; i < 18; i++)
      benchmark::DoNotOptimize(scan.next(source, i == 0));
    first_page += std::chrono::duration<double>(Clock::now() - start).count();
    Slices slices = slices_to_the_end(scan, source);
    count = scan.matched();
    longest = std::max(longest, slices.longest);
    state.SetIterationTime(slices.to_count);
    ours += slices.to_count;
    grep += run_tool({"grep", "-c", "E", path}, count_file.c_str());
  }
  double n = static_cast<double>(state.iterations());
  state.counters["first_page_ms"] = first_page / n * 1e3;
  state.counters["count_ms"] = ours / n * 1e3;
  state.counters["grep_ms"] = grep / n * 1e3;
  state.counters["ratio"] = ours / grep;
  state.counters["longest_slice_ms"] = longest * 1e3;
  state.counters["matches"] = count;
  fs::remove(count_file);
}
BENCHMARK(BM_DenseCountVsGrep)
    ->Apply(sizes_of)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// A sparse manufacturer search (NAME contains ELK, about 1 in 120) as the
// result list runs it between keys after the first page: the pass, then the
// walk over manuf1 that keeps the matches; the time of each part and the
// longest slice.
void BM_SparseKeepBetweenKeys(benchmark::State &state) {
  Catalogue_files &c = catalogue(state.range(0));
  Manuf_record record{};
  Search_conditions conditions(record);
  conditions.add(record.name, "ELK", false);
  Slices slices, worst;
  bool kept = false;
  for (auto _ : state) {
    Search_scan scan;
    Scan_source source{&c.manuf1, &c.manufs, &conditions, "unreadable", {}};
    for (int i = 0; i < 18; i++)
      benchmark::DoNotOptimize(scan.next(source, i == 0));
    slices = slices_to_the_end(scan, source);
    worst.longest = std::max(worst.longest, slices.longest);
    kept = scan.kept();
    state.SetIterationTime(slices.to_count + slices.after_count);
  }
  state.counters["count_ms"] = slices.to_count * 1e3;
  state.counters["keep_ms"] = slices.after_count * 1e3;
  state.counters["longest_slice_ms"] = worst.longest * 1e3;
  state.counters["kept"] = kept;
}
BENCHMARK(BM_SparseKeepBetweenKeys)
    ->Apply(sizes_of)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// ------------------------------------------------------------ product list

// Pages of the product list (L on products, 17 rows): End with no
// manufacturer name remembered, and PgDn after PgDn from the middle. Reads
// are of every file the rows touch; the fence of manuf3 (one sequential read
// of it, at the first page of the run) is made before the figures.
long all_reads(const Catalogue_files &c) {
  return c.products.reads + c.manufs.reads + c.prod2.reads + c.manuf3.reads;
}

void product_pages(benchmark::State &state, bool end) {
  Catalogue_files &c = catalogue(state.range(0));
  constexpr int ROWS = 17;
  auto listing = std::make_unique<Listing>();
  long pages = 0, reads = 0;
  int32_t top = end ? c.prod2.count - ROWS : c.prod2.count / 2;
  for (auto _ : state) {
    if (end) // no name remembered in the slots (taken where there is no table of them all)
      for (Maker_name &slot : listing->makers)
        slot.known = false;
    listing->records = &c.products;
    listing->order = &c.prod2;
    listing->manufacturers = &c.manufs;
    listing->manuf3 = &c.manuf3;
    listing->mode = list_index_order;
    long before = all_reads(c);
    for (int row = 0; row < ROWS; row++)
      benchmark::DoNotOptimize(listing_product_item(*listing, top + row));
    reads += all_reads(c) - before;
    pages++;
    if (!end && (top += ROWS) + ROWS > c.prod2.count)
      top = 0;
  }
  state.counters["reads_per_page"] = static_cast<double>(reads) / static_cast<double>(pages);
  state.counters["reads_per_row"] = static_cast<double>(reads) / static_cast<double>(pages * ROWS);
}
void BM_ProductListEnd(benchmark::State &state) { product_pages(state, true); }
void BM_ProductListPageDown(benchmark::State &state) { product_pages(state, false); }
BENCHMARK(BM_ProductListEnd)->Apply(sizes_of);
BENCHMARK(BM_ProductListPageDown)->Apply(sizes_of);

// The product window of the manufacturer screen: the run's bounds and the
// five rows it shows, for the manufacturers of the sample.
void BM_ProductRunBounds(benchmark::State &state) {
  Catalogue_files &c = catalogue(state.range(0));
  size_t i = 0;
  long reads = c.prod1.reads + c.products.reads;
  for (auto _ : state) {
    Link_run run = link_products_run(c.prod1, c.codes[i++ % c.codes.size()]);
    for (int32_t row = 0; row < std::min<int32_t>(run.count, 5); row++) {
      Product_record product;
      records_read(c.products, c.prod1.pos_set(run.first + row), product);
    }
  }
  state.counters["reads"] = per_iteration(state, c.prod1.reads + c.products.reads - reads);
}
BENCHMARK(BM_ProductRunBounds)->Apply(sizes_of);

} // namespace
