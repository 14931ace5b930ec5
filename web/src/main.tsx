import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./app/App";
import { ErrorBoundary } from "./app/ErrorBoundary";
import { inDesktopShell } from "./lib/native";
import { followAppearance, followStoredTheme, installTextSizeKeys } from "./lib/appearance";
import { installCodeCopyButtons, installFileDrag, markTitlebar, titlebarMode } from "./app/startup";
import { copyText, syncCloseToTray, unlockSound } from "./desktop";
import { focusWithCurrentStyle } from "./lib/sheetFocus";

const html = document.documentElement;

// Start-up, in order.
focusWithCurrentStyle();
markTitlebar(html, titlebarMode(inDesktopShell, navigator.userAgent));
installCodeCopyButtons(document, copyText);
installFileDrag(window, html);
followStoredTheme();
followAppearance();
installTextSizeKeys(window, /mac/i.test(navigator.userAgent));
unlockSound();
syncCloseToTray();

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    <StrictMode>
      <ErrorBoundary>
        <App />
      </ErrorBoundary>
    </StrictMode>,
  );
}
