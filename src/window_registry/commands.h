// The page's commands on the window registry and on the shell's list of windows. None has a
// failure of its own: each answers a value in every case.
#pragma once

#include "shell/bridge/command_request.h"

namespace tessaro {

void editor_ventana_reclamar(shell::CommandRequest& request);
void editor_ventana_tomar(shell::CommandRequest& request);
void editor_ventana_abiertas(shell::CommandRequest& request);
void editor_ventana_ajenas(shell::CommandRequest& request);
void editor_ventana_principal(shell::CommandRequest& request);
void editor_opened_files(shell::CommandRequest& request);
void editor_ventana_otras(shell::CommandRequest& request);
void editor_ventana_cerrar_otras(shell::CommandRequest& request);

}  // namespace tessaro
