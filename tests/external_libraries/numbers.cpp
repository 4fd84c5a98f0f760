// A shared library of functions of reals, called from game code in tests.
extern "C" {

double ext_add(double a, double b) { return a + b; }

double ext_three_and_a_quarter() { return 3.25; }

// Each argument weighted by its position, so that any mix-up of the order
// changes the sum.
double ext_weighted12(double a1, double a2, double a3, double a4, double a5, double a6,
                      double a7, double a8, double a9, double a10, double a11, double a12) {
  return a1 + 2 * a2 + 3 * a3 + 4 * a4 + 5 * a5 + 6 * a6 + 7 * a7 + 8 * a8 + 9 * a9 +
         10 * a10 + 11 * a11 + 12 * a12;
}

double ext_weighted11(double a1, double a2, double a3, double a4, double a5, double a6,
                      double a7, double a8, double a9, double a10, double a11) {
  return ext_weighted12(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, 0);
}

double ext_weighted8(double a1, double a2, double a3, double a4, double a5, double a6,
                     double a7, double a8) {
  return ext_weighted12(a1, a2, a3, a4, a5, a6, a7, a8, 0, 0, 0, 0);
}

// A running total that lives as long as the library stays loaded.
static double total = 0;
double ext_accumulate(double amount) {
  total += amount;
  return total;
}
}
