// The only source of a test program whose cases were all left out of this
// platform's build: it runs and passes with no cases.
