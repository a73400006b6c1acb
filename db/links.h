// How records of the three kinds find each other through the indexes: the
// manufacturer of a product, the products and further phones of a
// manufacturer, and the place of a found record in its browse order.
//
// The browse screens call these instead of walking the indexes themselves;
// each leaves its index standing where the walk stopped. Walks watch the
// index position rather than the record numbers returned, so a damaged entry
// holding record number -1 cannot stop or bend a walk: every walk moves one
// way and ends after at most count entries.
#pragma once

#include <cstdint>
#include <vector>

#include "db/dfile.h"
#include "db/index.h"
#include "db/records.h"

// Links
// The record number of the manufacturer with manuf_code, found in manuf3;
// -1 when it has none.
Record_number link_product_manufacturer(Index &manuf3, int32_t manuf_code);
// The run of prod1 entries holding the products of manufacturer code: its
// first position and how many (count 0 for none, and for code 0). Two
// halvings, whatever the run's length: entries whose key begins with the
// code as "%6ld" writes it.
struct Link_run {
  Index_position first;
  int32_t count;
};
Link_run link_products_run(Index &prod1, int32_t code);
// Record numbers of the products of manufacturer code, in prod1 order (none
// for code 0).
std::vector<Record_number> link_manufacturer_products(Index &prod1, int32_t code);
// The run of phone1 entries keyed by manufacturer code: two halvings,
// whatever its length.
Link_run link_phones_run(Index &phone1, int32_t code);
// Record numbers of the further phones of manufacturer code, in phone1
// order.
std::vector<Record_number> link_manufacturer_phones(Index &phone1, int32_t code);
// Whether manufacturer code has further phones in phone1.
bool link_has_phones(Index &phone1, int32_t code);
// Asked every LINK_POLL_STEPS entries of a long walk how far it is (done of
// total entries): true stops the walk.
typedef bool (*Link_stop)(int64_t done, int64_t total);
inline constexpr int32_t LINK_POLL_STEPS = 4096;
inline constexpr int16_t LINK_STOPPED = -2;
// Stands index (manuf1 or prod2) on the entry of record, found by its name
// and searched from the first entry of that name on, so that records sharing
// a name are all found: 0; -1 with the index put back where it was (the
// caller warns); LINK_STOPPED, put back too, when stop (if not null) said so
// during a walk over a long run of equal names.
int16_t link_locate(Index &index, const char *name, Record_number record, Link_stop stop = nullptr);
