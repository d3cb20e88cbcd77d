// kvfoundation: settings files, text and SQL utilities, command container, common controls and dialogs.
