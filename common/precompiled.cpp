// The precompiled headers of the window libraries and of the test programs
// are made with the flags of the library that compiles this file (see the
// precompiled headers in cmake/Suite.cmake); the file itself holds nothing.
