// Where the benchmarks find the programs, scripts and schemas they run:
// absolute paths of this build, written by the build into a small file of
// its own (benchpaths.cpp in the build folder) so that no other file is
// compiled with the clone's folder in it.
#pragma once

extern const char* const kBenchKavra;             // the console engine
extern const char* const kBenchUnitScript;        // examples/unit.oil
extern const char* const kBenchPgServerScript;    // scripts/pgserver.sh
extern const char* const kBenchServerplanSchema;  // the server plan database's schema
extern const char* const kBenchPsql;              // psql
extern const char* const kBenchBuildDir;          // the build folder
extern const char* const kBenchSourceDir;         // the source folder
