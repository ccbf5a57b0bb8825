// The translation unit that builds the libraries' precompiled header
// (dx_pch in the top CMakeLists.txt); it holds no code of its own.
