// A writer that shows its own box: what the check is for.
int Written();
void Write() {
    if (!Written()) MessageBoxA(nullptr, "Could not write raster data.", "", 0);
}
