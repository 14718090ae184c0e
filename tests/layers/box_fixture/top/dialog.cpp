// The layer that tells: its boxes are allowed.
void ShowError(const char* text, ...);
void Tell() {
    ShowError("told");
    MessageBoxA(nullptr, "told", "", 0);
}
