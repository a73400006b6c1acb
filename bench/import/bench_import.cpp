// zorvik-mkdb import of the registries installed here (ieee-data, hwdata):
// wall time of the whole command (files synced to the disk included) and
// its peak resident memory, against two yardsticks run in the same
// iteration: `cat` of the registry files it reads (reading alone), and
// `zorvik-mkdb build` of the same catalogue dumped as CSV (writing alone).
//
// Each command runs as a child; peak memory comes from wait4's rusage. The
// catalogues go into scratch folders under bench-data/import.
//
// BM_ImportLargestUsbList imports a usb.ids of the most lines a list may be
// (just under the 32 MiB a list is read up to), every line the shortest a
// device takes ("\t0000  d"): the memory held for each byte of input,
// the case where it is largest.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_child.h"

namespace fs = std::filesystem;

namespace {

Bench_run run(const std::vector<std::string> &argv) { return bench_run_child(argv, true); }

// The lists the import reads by default, where they are installed.
std::vector<std::string> registry_files() {
  std::vector<std::string> found;
  for (const char *path :
       {"/usr/share/ieee-data/oui.txt", "/usr/share/ieee-data/mam.txt",
        "/usr/share/ieee-data/oui36.txt", "/usr/share/ieee-data/iab.txt",
        "/usr/share/hwdata/pci.ids", "/usr/share/hwdata/usb.ids", "/usr/share/hwdata/pnp.ids"}) {
    struct stat status;
    if (stat(path, &status) == 0)
      found.push_back(path);
  }
  return found;
}

const std::string mkdb = ZORVIK_BIN_DIR "/zorvik-mkdb";

void BM_ImportRegistries(benchmark::State &state) {
  std::vector<std::string> files = registry_files();
  if (files.size() < 7) {
    state.SkipWithError("the registries are not installed (ieee-data, hwdata)");
    return;
  }
  fs::path data = fs::path(ZORVIK_BENCH_DATA_DIR) / "import";
  fs::create_directories(data);
  std::string imported = (data / "registry").string(), csv = (data / "csv").string(),
              rebuilt = (data / "rebuilt").string();
  if (!run({mkdb, "import", imported}).ok || !run({mkdb, "dump", imported, csv}).ok) {
    state.SkipWithError("zorvik-mkdb import or dump failed");
    return;
  }
  std::vector<std::string> cat = {"sh", "-c", "cat \"$@\" >/dev/null", "cat"};
  cat.insert(cat.end(), files.begin(), files.end());
  double import_s = 0, cat_s = 0, build_s = 0;
  long peak_kb = 0;
  for (auto _ : state) {
    Bench_run ours = run({mkdb, "import", imported});
    Bench_run reading = run(cat);
    Bench_run writing = run({mkdb, "build", csv, rebuilt});
    if (!ours.ok || !reading.ok || !writing.ok) {
      state.SkipWithError("a command failed");
      return;
    }
    state.SetIterationTime(ours.seconds);
    import_s += ours.seconds;
    cat_s += reading.seconds;
    build_s += writing.seconds;
    peak_kb = std::max(peak_kb, ours.peak_kb);
  }
  double n = static_cast<double>(state.iterations());
  state.counters["import_ms"] = import_s / n * 1e3;
  state.counters["cat_ms"] = cat_s / n * 1e3;
  state.counters["build_ms"] = build_s / n * 1e3;
  state.counters["import_per_cat"] = import_s / cat_s;
  state.counters["import_per_build"] = import_s / build_s;
  state.counters["peak_MiB"] = static_cast<double>(peak_kb) / 1024;
}

BENCHMARK(BM_ImportRegistries)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Vendors of 65,536 devices each, with the shortest lines there are.
std::string largest_usb_list(const fs::path &at) {
  constexpr size_t BYTES = 31u << 20;
  std::string path = (at / "usb.ids").string();
  FILE *out = fopen(path.c_str(), "w");
  size_t written = 0;
  for (unsigned vendor = 0; out != nullptr && written < BYTES; vendor++) {
    written += static_cast<size_t>(fprintf(out, "%04x  V\n", vendor));
    for (unsigned device = 0; device < 65536 && written < BYTES; device++)
      written += static_cast<size_t>(fprintf(out, "\t%04x  d\n", device));
  }
  if (out == nullptr || fclose(out) != 0)
    return "";
  return path;
}

void BM_ImportLargestUsbList(benchmark::State &state) {
  fs::path data = fs::path(ZORVIK_BENCH_DATA_DIR) / "import";
  fs::create_directories(data);
  std::string usb = largest_usb_list(data);
  if (usb.empty()) {
    state.SkipWithError("could not write the list");
    return;
  }
  double input_mib = static_cast<double>(fs::file_size(usb)) / (1 << 20), seconds = 0;
  long peak_kb = 0;
  for (auto _ : state) {
    Bench_run ours = run({mkdb, "import", "--only", "--usb", usb, (data / "largest").string()});
    if (!ours.ok) {
      state.SkipWithError("zorvik-mkdb import failed");
      return;
    }
    state.SetIterationTime(ours.seconds);
    seconds += ours.seconds;
    peak_kb = std::max(peak_kb, ours.peak_kb);
  }
  double peak_mib = static_cast<double>(peak_kb) / 1024;
  state.counters["input_MiB"] = input_mib;
  state.counters["peak_MiB"] = peak_mib;
  state.counters["peak_per_input"] = peak_mib / input_mib;
  state.counters["import_ms"] = seconds / static_cast<double>(state.iterations()) * 1e3;
  fs::remove_all(data / "largest");
  fs::remove(usb);
}

BENCHMARK(BM_ImportLargestUsbList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
