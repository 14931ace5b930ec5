// What files add: the file context around the workspace (it opens the viewer), how rows open
// files and show previews, the header's Files button, and public links in Settings.
import { useMemo } from "react";
import { own, type Area } from "../app/plug";
import type { MessageSlots } from "../messages/slots";
import { FileContextProvider, useFileContext } from "./context";
import { inlinePreview, usePreviewsOffered } from "./previews";
import { filesSlots } from "./slots";
import * as views from "./lazy";

function useFileSlots(): MessageSlots {
  const files = useFileContext();
  const previews = usePreviewsOffered();
  return useMemo(
    () => ({
      openFile: (file, list) => file.id && files.open(list, file.id),
      inlinePreview: previews ? inlinePreview : undefined,
    }),
    [files, previews],
  );
}

export const filesArea: Area = {
  name: "files",
  providers: { fileContext: FileContextProvider },
  liveMessageSlots: { claims: ["openFile", "inlinePreview"], use: useFileSlots },
  conversationSlots: filesSlots,
  settingsPages: { "workspace:links": own(views.PublicLinksSettings) },
};
