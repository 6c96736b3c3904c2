import { platform } from '../platform';

/** Hands a text to the user as a downloaded file. */
export function downloadFile(name: string, content: string, type: string): void {
  platform.download(content, type, name);
}
