// The writer: the nine files written as the records come, into a hidden
// folder, and put in place so that no crash can leave a mix of two
// catalogues (db/switch.h).
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tools/mkdb/catalogue.h"
#include "tools/mkdb/files.h"
#include "tools/mkdb/out_file.h"
#include "tools/mkdb/sort_keys.h"
#include "tools/mkdb/switch.h"

namespace fs = std::filesystem;

struct Catalogue_writer::State {
  fs::path out;
  fs::path staging;           // the hidden folder, beside out or inside it
  bool in_folder = false;     // out holds other files: the nine are renamed one by one
  int lock = -1;              // staging's, held until the writer is gone
  std::vector<fs::path> made; // missing parents of out we made, outermost first
  Out_file files[FILE_COUNT]; // the data files first, as file_name numbers them
  Out_file *data = files;
  Index_keys keys[INDEX_COUNT];
  size_t counts[DATA_COUNT] = {};
  bool failed = false;
  Diagnostics *diagnostics;

  int error(const std::string &message) {
    diagnostics->error(message);
    failed = true;
    return -1;
  }

  int add(Data data, const void *record, size_t size) {
    if (failed)
      return -1;
    if (counts[data] >= static_cast<size_t>(INT32_MAX))
      return error(data_layouts[data].file + std::string(": error: more records than an index "
                                                         "can number"));
    uint32_t number = static_cast<uint32_t>(++counts[data]);
    if (this->data[data].write(record, size) < 0)
      return error(this->data[data].failure("write it"));
    for (Index_keys &k : keys)
      if (k.layout->data == data)
        k.add(static_cast<const unsigned char *>(record), number);
    return 0;
  }

  void remove_made_folders() {
    std::error_code ignored;
    for (auto p = made.rbegin(); p != made.rend(); ++p) {
      fs::remove(*p, ignored);
      cleanup_forget(p->string());
    }
    made.clear();
  }

  int make_parents() {
    std::vector<fs::path> missing;
    std::error_code ignored;
    for (fs::path p = out.parent_path(); !p.empty() && !fs::exists(p, ignored);
         p = p.parent_path()) {
      missing.push_back(p);
      if (p == p.parent_path())
        break;
    }
    for (auto p = missing.rbegin(); p != missing.rend(); ++p) {
      signals_hold();
      bool made_it = mkdir(p->c_str(), 0777) == 0;
      if (made_it) {
        made.push_back(*p);
        made_it = cleanup_add(p->string(), true) == 0;
      }
      signals_release();
      if (!made_it)
        return error(files_failure(*p, "make the folder"));
    }
    return 0;
  }

  // out is a folder, or nothing yet: never a file, a link that loops or
  // one that leads nowhere.
  int refuse_odd_out() {
    struct stat status;
    if (lstat(out.c_str(), &status) != 0)
      return 0;
    if (S_ISLNK(status.st_mode) && stat(out.c_str(), &status) != 0)
      return error(out.string() + ": error: cannot write a catalogue into it: it is a symbolic " +
                   (errno == ELOOP ? "link that loops" : "link to nothing"));
    if (S_ISDIR(status.st_mode))
      return 0;
    errno = ENOTDIR;
    return error(files_failure(out, "write a catalogue into it"));
  }

  // Whether the current folder is out or inside it: a shell there (whoever
  // typed "build SRC .") would be left in the old folder, removed, as a
  // swap of the folders would leave it, seeing no catalogue.
  bool out_holds_working_folder() {
    std::error_code error;
    fs::path working = fs::current_path(error);
    auto [end, inside] = std::mismatch(out.begin(), out.end(), working.begin(), working.end());
    return !error && end == out.end();
  }

  // Whether out holds anything but catalogue files: then only those can
  // be replaced, since the folder also holds the program or other work.
  bool out_holds_other_files() {
    std::error_code error;
    for (const fs::directory_entry &entry : fs::directory_iterator(out, error))
      if (!files_is_catalogue(entry.path().filename().string()))
        return true;
    return static_cast<bool>(error);
  }

  int make_staging() {
    std::string name = (in_folder ? out / (SWITCH_IN_FOLDER_PREFIX + std::string("XXXXXX"))
                                  : out.parent_path() / (switch_staging_prefix(out) + "XXXXXX"))
                           .string();
    signals_hold();
    bool made_it = mkdtemp(name.data()) != nullptr;
    if (made_it) {
      staging = name;
      cleanup_add(name, true);
    }
    signals_release();
    if (!made_it)
      return error(files_failure(fs::path(name).parent_path(), "make a folder in it"));
    lock = switch_folder_lock(staging);
    return lock < 0 ? error(files_failure(staging, "lock it")) : 0;
  }

  int begin() {
    if (refuse_odd_out() < 0 || make_parents() < 0)
      return -1;
    std::error_code ignored;
    bool out_exists = fs::is_directory(out, ignored);
    if (out_exists && catalogue_mend(out.string(), diagnostics) < 0)
      return error(out.string() + ": error: the replacement under way in it must be finished "
                                  "first");
    switch_remove_abandoned(out.parent_path(), switch_staging_prefix(out), diagnostics);
    if (out_exists)
      switch_remove_abandoned(out, SWITCH_IN_FOLDER_PREFIX, diagnostics);
    in_folder = out_exists && (out_holds_other_files() || switch_is_mount_point(out) ||
                               out_holds_working_folder());
    if (make_staging() < 0)
      return -1;
    for (int d = 0; d < DATA_COUNT; d++)
      if (data[d].create((staging / data_layouts[d].file).string()) < 0)
        return error(data[d].failure("make it"));
    return 0;
  }

  // Each file's writing back to the disk starts as soon as it is whole, so
  // the disk works while the next index is sorted; the syncs come last.
  int write_files() {
    for (int d = 0; d < DATA_COUNT; d++)
      if (data[d].start_writeback() < 0)
        return error(data[d].failure("write it"));
    for (size_t i = 0; i < INDEX_COUNT; i++) {
      Index_keys &k = keys[i];
      Out_file &file = files[DATA_COUNT + i];
      k.sort();
      if (file.create((staging / k.layout->file).string()) < 0 || sort_keys_write(&k, &file) < 0 ||
          file.start_writeback() < 0)
        return error(file.failure("write it"));
      k.release();
    }
    for (Out_file &file : files)
      if (file.finish() < 0)
        return error(file.failure("write it"));
    return 0;
  }

  void forget_staging() {
    for (size_t i = 0; i < FILE_COUNT; i++)
      cleanup_forget((staging / files_name(i)).string());
    cleanup_forget(staging.string());
    for (const fs::path &p : made)
      cleanup_forget(p.string());
    made.clear();
  }

  // One rename swaps the folders; a new out is the hidden folder renamed.
  int swap_folders(bool out_exists) {
    struct stat status;
    mode_t mode = out_exists && stat(out.c_str(), &status) == 0 ? status.st_mode & 07777
                                                                : 0777 & ~process_umask();
    if (chmod(staging.c_str(), mode) != 0)
      return -1;
    signals_hold();
    int result = renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, out.c_str(),
                           out_exists ? RENAME_EXCHANGE : RENAME_NOREPLACE);
    if (result == 0 && !out_exists)
      forget_staging(); // the hidden folder is the catalogue now
    signals_release();
    return result;
  }

  // The hidden folder, whole and synced, renamed into out as its switch
  // folder, and out synced: 0, or -1 (errno EEXIST while another build's
  // switch folder is there). The caller holds the signals off.
  int journal(const fs::path &to) {
    if (renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
      return -1;
    forget_staging();
    staging.clear();
    return folder_sync(out.string());
  }

  // Where the folder holds more than the catalogue, the nine files go in
  // one by one. First the hidden folder becomes the switch folder inside
  // out: from then on the new catalogue is committed, the program and check
  // refuse the folder, and whatever stops the renames, the next zorvik-mkdb
  // finishes them. Another build's switch folder there is a build putting
  // its own catalogue in place: it is waited for as mend waits (and its
  // switch finished, if it was cut off), and this one goes in after it.
  int switch_files() {
    fs::path to = switch_folder(out);
    signals_hold();
    int result = journal(to);
    if (result < 0 && errno == EEXIST) {
      signals_release();
      if (catalogue_mend(out.string(), diagnostics) < 0)
        return error(out.string() + ": error: another build is putting its catalogue in "
                                    "place: this one is not");
      signals_hold();
      result = journal(to);
    }
    if (result == 0) {
      files_step_done("journal");
      result = switch_finish(out, to);
    }
    int saved = errno;
    signals_release();
    errno = saved;
    return result < 0 ? error(files_failure(out, "put the files in place")) : 0;
  }

  int swap() {
    if (in_folder)
      return switch_files();
    std::error_code error;
    bool out_exists = fs::exists(out, error);
    if (swap_folders(out_exists) < 0) {
      // A file system without the exchange, or a folder that became a
      // mount point: the staging folder is on out's file system, so the
      // switch inside out still works.
      if (out_exists && (errno == EINVAL || errno == ENOSYS || errno == EBUSY))
        return switch_files();
      return this->error(files_failure(out, "put the catalogue in place"));
    }
    files_step_done("swapped");
    if (out_exists)
      switch_remove_catalogue_folder(staging);
    staging.clear();
    return folder_sync(out.parent_path().string()) < 0 ? this->error(files_failure(out, "sync it"))
                                                       : 0;
  }

  int commit() {
    if (failed)
      return -1;
    if (write_files() < 0)
      return -1;
    if (folder_sync(staging.string()) < 0)
      return error(files_failure(staging, "sync it"));
    files_step_done("written");
    if (swap() < 0)
      return -1;
    for (Out_file &file : files)
      file.keep(); // in place, or gone with the old catalogue
    files_step_done("done");
    return 0;
  }

  ~State() {
    if (!staging.empty())
      switch_remove_catalogue_folder(staging);
    remove_made_folders();
    if (lock >= 0)
      close(lock);
  }
};

Catalogue_writer::Catalogue_writer(const std::string &dir, Diagnostics *diagnostics)
    : state_(new State) {
  state_->out = files_folder_path(dir);
  state_->diagnostics = diagnostics;
  for (size_t i = 0; i < INDEX_COUNT; i++)
    state_->keys[i].layout = &index_layouts[i];
}

Catalogue_writer::~Catalogue_writer() { delete state_; }

int Catalogue_writer::begin() { return state_->begin(); }
int Catalogue_writer::commit() { return state_->commit(); }

int Catalogue_writer::add(const Manuf_record &record) {
  return state_->add(MANUFS, &record, sizeof record);
}
int Catalogue_writer::add(const Product_record &record) {
  return state_->add(PRODUCTS, &record, sizeof record);
}
int Catalogue_writer::add(const Phone_record &record) {
  return state_->add(PHONES, &record, sizeof record);
}

size_t Catalogue_writer::manufs() const { return state_->counts[MANUFS]; }
size_t Catalogue_writer::products() const { return state_->counts[PRODUCTS]; }
size_t Catalogue_writer::phones() const { return state_->counts[PHONES]; }

int catalogue_write(const Catalogue &catalogue, const std::string &dir, Diagnostics *diagnostics) {
  Catalogue_writer writer(dir, diagnostics);
  if (writer.begin() < 0)
    return -1;
  for (const Manuf_record &m : catalogue.manufs)
    if (writer.add(m) < 0)
      return -1;
  for (const Product_record &p : catalogue.products)
    if (writer.add(p) < 0)
      return -1;
  for (const Phone_record &p : catalogue.phones)
    if (writer.add(p) < 0)
      return -1;
  return writer.commit();
}
