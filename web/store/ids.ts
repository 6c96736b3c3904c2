import { platform } from '../platform';

/** A fresh record identifier: a random UUID where the page can make one. */
export function newId(): string {
  return (
    platform.randomUUID() ??
    platform.now().getTime().toString(36) + platform.random().toString(36).slice(2)
  );
}
