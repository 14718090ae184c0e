// Returns why, for the layer above to tell with ShowError or MessageBoxA: names
// in comments and longer names do not count.
/* MessageBoxA(nullptr, "", "", 0); */
int ShowErrorCount;
int Failed() { return ShowErrorCount; }
