// zorvik-find --id: "what is this?" for each id given, answered from the
// catalogue (search/ids.h reads the ids and holds the table).
//
// Inputs are taken in order: the ids of the command line, and where one is
// "-", the lines of standard input there, one id a line (a CR before the
// line feed and blanks around the id do not count; a blank line is an
// input too, an invalid one). Standard input is read as it comes and each
// answer written before the next line is read: what is held is the id table
// and the makers met, bounded by the catalogue, never by the input. A line
// longer than any id is read to its end and kept only in part.
//
// Each input gives one row or more, never none, in input order: one per
// holder of a MAC's block (a block the IEEE assigned to two organisations
// answers twice), and for a USB or PCI id without usb: or pci: one per
// list that knows it; otherwise one. The rows' columns:
//
//   input         the input as given (blanks around it removed; control
//                 characters and bytes that are no UTF-8 written \xNN)
//   status        registered, private, local, multicast, unregistered, invalid
//   kind          MAC, EUI-64, USB, PCI, "USB or PCI", PnP ("" when invalid)
//   id            normalised: 00:1B:21:3A:4F:10, 60:95:CE:A, 046d:c52b, DEL
//   manuf_code    the maker's code (0: none)
//   manufacturer  its name, address1 to address3 its address lines
//   product       the block, device or vendor id that answers, as the
//                 catalogue names it ("MAC block MA-S 70-B3-D5-1D-7")
//   note          what the status means here: the local or group bit, a
//                 vendor known for a device that is not, the longer blocks
//                 inside a prefix, why an input is no id
//
// in the formats of the rest of the tool (db/rows.h).
//
// Exit status: 0 when every input is registered or private, 1 when any is
// local, multicast or unregistered, 2 when any is invalid, or the catalogue
// could not be read whole or holds no ids at all (one built from CSV files,
// which can answer none), or the answers could not be written.
#pragma once

#include <vector>

#include "db/database.h"
#include "db/rows.h"

// Answers ids (arguments of --id, "-" for standard input) from database in
// format: the exit status.
int identify_run(const std::vector<const char *> &ids, Row_formats format, Database &database);
