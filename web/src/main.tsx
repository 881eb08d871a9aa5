// The page's start: the appearance's root rule, the settings backups beside the page rather than
// before it, then the view.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { installPageDefaults } from "./appearance/pageDefaults";
import { RootView } from "./frame/RootView";
import { pageDocuments } from "./frame/pageDocuments";
import { makeSettingsBackup } from "./frame/settingsBackups";
import "./frame/root.css";

// Before anything is painted: every page variable exists from the first frame on.
installPageDefaults();

void makeSettingsBackup(pageDocuments.files, "1.0.5");
void makeSettingsBackup(pageDocuments.files, "notas-sin-pestanas", "corvela_editor_respaldo_sin_pestanas");

const rootElement = document.getElementById("root");
if (!rootElement) throw new Error('index.html has no element with the id "root"');

createRoot(rootElement).render(
  <StrictMode>
    <RootView />
  </StrictMode>,
);
