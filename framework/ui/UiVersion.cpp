// kvframework_ui: widgets, dialog service, grid model and delegates.
namespace kvui { int UiLibraryVersion() { return 1; } }
