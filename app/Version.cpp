// Version of the program, shown on the splash window.
extern const char *const MobulyVersion = "1.0.0";
