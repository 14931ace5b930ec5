import { useEffect, useState } from "react";
import { onBus } from "../shell/bus";
import { BrowseRoomsDialog, CreateRoomDialog } from "./lazy";

type Open = { kind: "create" } | { kind: "browse"; query: string } | null;

/** The create-room and browse-rooms dialogs, opened through the bus. */
export function RoomsHost() {
  const [open, setOpen] = useState<Open>(null);
  useEffect(() => {
    const stops = [
      onBus("pellmora:create-room", () => setOpen({ kind: "create" })),
      onBus<{ query?: unknown } | undefined>("pellmora:browse-rooms", (detail) =>
        setOpen({ kind: "browse", query: typeof detail?.query === "string" ? detail.query : "" }),
      ),
    ];
    return () => stops.forEach((stop) => stop());
  }, []);
  const close = () => setOpen(null);
  if (open?.kind === "create") return <CreateRoomDialog onClose={close} />;
  if (open?.kind === "browse") {
    return (
      <BrowseRoomsDialog
        query={open.query}
        onClose={close}
        onCreate={() => setOpen({ kind: "create" })}
      />
    );
  }
  return null;
}
