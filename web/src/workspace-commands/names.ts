// What a workspace command may be called: the form the / menu takes, no built-in's name or
// alias, and no other command's name.
import { COMMAND_NAME, RESERVED_NAMES } from "../commands/names";

export const NAME_FORM = "Lowercase letters, digits and dashes, starting with a letter.";
export const NAME_HINT = "What people type after /.";

export interface NameCheck {
  /** As it is sent: trimmed, without a leading "/", lower-cased. */
  name: string;
  valid: boolean;
  /** Why it can't be used; null while it can, or while the field is empty. */
  error: string | null;
}

export function checkCommandName(
  typed: string,
  commands: readonly { id: string; name: string }[],
  editingId: string | null,
): NameCheck {
  const name = typed.trim().replace(/^\//, "").toLowerCase();
  const refuse = (error: string | null): NameCheck => ({ name, valid: false, error });
  if (!name) return refuse(null);
  if (!COMMAND_NAME.test(name)) return refuse(NAME_FORM);
  if (RESERVED_NAMES.includes(name)) return refuse(`/${name} is a built-in command.`);
  if (commands.some((c) => c.name === name && c.id !== editingId)) {
    return refuse(`There's already a /${name}.`);
  }
  return { name, valid: true, error: null };
}
