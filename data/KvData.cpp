// kvdata: data technologies, tunnels, connection model, meta sources, links, edit dialog.
