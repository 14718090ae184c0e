// A helper of the module's called below its layer, declared here by hand.
void ShowError(const char* text, ...);
void Save() { ShowError("File cannot be opened for output."); }
