// Runs a program under Android's app system-call filter, as a program
// started from an Android terminal app runs: LIST holds one "NUMBER NAME"
// line per allowed call (tests/static/android-app-syscalls/), and every other
// call is answered with SIGSYS (seccomp's trap), which ends a program that
// does not handle it. No call is answered with an error number instead.
//   app_filter LIST PROGRAM [ARGUMENT...]
// Exits 2 when LIST cannot be read or the filter cannot be installed, 127
// when PROGRAM cannot be started.
#include <errno.h>
#include <seccomp.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: app_filter LIST PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  FILE* list = fopen(argv[1], "r");
  if (list == NULL) {
    fprintf(stderr, "app_filter: cannot read %s: %s\n", argv[1], strerror(errno));
    return 2;
  }
  scmp_filter_ctx filter = seccomp_init(SCMP_ACT_TRAP);
  if (filter == NULL) {
    fprintf(stderr, "app_filter: no filter can be made\n");
    return 2;
  }
  int number = 0;
  int allowed = 0;
  char name[128];
  int read = 0;
  while ((read = fscanf(list, "%d %127s", &number, name)) == 2) {
    int failed = seccomp_rule_add(filter, SCMP_ACT_ALLOW, number, 0);
    if (failed != 0) {
      fprintf(stderr, "app_filter: %s (%d) cannot be allowed: %s\n", name, number, strerror(-failed));
      return 2;
    }
    ++allowed;
  }
  if (read != EOF || allowed == 0) {
    fprintf(stderr, "app_filter: %s is not a list of \"NUMBER NAME\" lines\n", argv[1]);
    return 2;
  }
  fclose(list);
  int failed = seccomp_load(filter);
  if (failed != 0) {
    fprintf(stderr, "app_filter: the filter cannot be installed: %s\n", strerror(-failed));
    return 2;
  }
  execv(argv[2], argv + 2);
  fprintf(stderr, "app_filter: cannot start %s: %s\n", argv[2], strerror(errno));
  return 127;
}
