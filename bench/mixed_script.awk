# The mixed script the replay benchmarks play: n numbers as the wheel gives
# them (a zero now and then) and every 250 spins a change of plan, of the
# American parameters, of the stop limits, a typed "Value" or a "reset cn".
# The seed is fixed, so every run plays the same script.
#   awk -v n=SPINS -f bench/mixed_script.awk > SCRIPT
BEGIN {
  srand(20240601);
  for (i = 1; i <= n; i++) {
    print int(rand() * 37);
    if (i % 250 == 0) {
      r = int(rand() * 8);
      if (r == 0) print "prog:" (1 + int(rand() * 4));
      else if (r == 1) print "numstep:" (2 + int(rand() * 9));
      else if (r == 2) print "valstep:" (1 + int(rand() * 5));
      else if (r == 3) print "win:" int(rand() * 50);
      else if (r == 4) print "lose:" int(rand() * 50);
      else if (r == 5) print "value:" (2 + int(rand() * 40));
      else if (r == 6) print "reset-cn";
      else print "prog:" (1 + int(rand() * 4));
    }
  }
}
