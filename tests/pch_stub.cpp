// Holds the precompiled headers shared by the tests.
