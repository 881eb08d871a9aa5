// The page's start: the appearance's root rule, the settings backups beside the page rather than
// before it, then the view.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { installPageDefaults } from "./appearance/pageDefaults";
import { RootView } from "./frame/RootView";
import { pageDocuments } from "./frame/pageDocuments";
import { makeSettingsBackup } from "./frame/settingsBackups";
import { startPageUpdateCheck } from "./frame/updateServices";
import "./frame/root.css";

// The check for an update at start goes out first: the frame mounts once it is answered, and
// asked for by the overlay once mounted it waited for the first render and paint, some 50 to
// 80 ms at every start.
const updateFlow = startPageUpdateCheck();

// Before anything is painted: every page variable exists from the first frame on.
installPageDefaults();

void makeSettingsBackup(pageDocuments.files, "1.0.5");
void makeSettingsBackup(pageDocuments.files, "notas-sin-pestanas", "corvela_editor_respaldo_sin_pestanas");

const rootElement = document.getElementById("root");
if (!rootElement) throw new Error('index.html has no element with the id "root"');

createRoot(rootElement).render(
  <StrictMode>
    <RootView updateFlow={updateFlow} />
  </StrictMode>,
);
