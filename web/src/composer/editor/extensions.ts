// The composer editor's extensions, in one list the hook and the tests share.
import type { AnyExtension } from "@tiptap/core";
import { Placeholder } from "@tiptap/extensions";
import StarterKit from "@tiptap/starter-kit";
import { CodeBarIgnored, CodeBlockAutoLanguage } from "./codeBlock";
import { ComposerKeysExtension, type ComposerKeys } from "./keys";
import { isAllowedHref } from "./links";
import { Mention, RoomMention } from "./nodes";

export interface ExtensionOptions {
  keys?: () => ComposerKeys | null;
  placeholder?: () => string;
  /** A page rather than a message: headings 1 to 4 and dividers, and Enter never sends. */
  page?: boolean;
}

export function composerExtensions(options: ExtensionOptions = {}): AnyExtension[] {
  const page = options.page ?? false;
  return [
    ComposerKeysExtension.configure({ keys: options.keys ?? (() => null), page }),
    StarterKit.configure({
      heading: page ? { levels: [1, 2, 3, 4] } : false,
      horizontalRule: page ? {} : false,
      dropcursor: false,
      trailingNode: false,
      link: {
        openOnClick: false,
        autolink: true,
        linkOnPaste: true,
        defaultProtocol: "https",
        protocols: ["mailto"],
        isAllowedUri: (url) => isAllowedHref(url),
        HTMLAttributes: { rel: "noopener noreferrer", target: null, class: null },
      },
      codeBlock: {
        languageClassPrefix: "language-",
        HTMLAttributes: { spellcheck: "false" },
      },
    }),
    CodeBlockAutoLanguage,
    CodeBarIgnored,
    Mention,
    RoomMention,
    Placeholder.configure({
      placeholder: () => options.placeholder?.() ?? "",
      showOnlyWhenEditable: false,
    }),
  ];
}
