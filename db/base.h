// The root of the application's classes, and the channel through which the
// database classes warn.
//
// Base_object has nothing but a virtual destructor, so that an owning list
// (Olist) can delete any object it holds. It lives here, in the lowest layer
// that has classes, because the data and index files derive from it.
//
// The database classes warn with texts that name class and operation
// ("Index::open: illegal key size"), but db/ sits beside the screen library
// and cannot call the application's Error. So they warn through db_warn(),
// which Error takes over when it is constructed; without it (a fuzz target, a
// tool) warnings go to the standard error stream.
#pragma once

class Base_object {
public:
  virtual ~Base_object() = default;
};

// Warnings from the database classes
using Db_warn_function = void (*)(const char *text);
// Installs the warning function (null restores the standard-error one);
// returns the previous one.
Db_warn_function db_warn_install(Db_warn_function function);
// Passes text to the installed warning function.
void db_warn(const char *text);
