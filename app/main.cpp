#include "app/demo_main.h"
#include "app/entry.h"

int main() { return EntryRoutine(DemoMain); }
